# Korvane Device Programmer: top-level commands (see README.md).
BUILD      ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS       ?= $(shell nproc)

# Every Debian package the build, the tests and the benchmarks need.
DEB_PACKAGES := cmake ninja-build g++ ccache pkg-config make \
                libusb-1.0-0-dev libcli11-dev libsqlite3-dev libpq-dev postgresql \
                libgtest-dev libgmock-dev libbenchmark-dev \
                srecord binutils sdcc sdcc-ucsim gputils avra binutils-m68hc1x \
                fp-compiler nodejs liblua5.4-dev libtomlplusplus-dev \
                qt6-base-dev libgl-dev libqscintilla2-qt6-dev libqt6svg6 \
                qt6-pdf-dev libqt6pdf6 libqt6pdfwidgets6 \
                groff-base dpkg-dev file locales \
                clang libclang-rt-14-dev

SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: deps configure build test run bench fuzz clean

deps:
	@missing=$$(for p in $(DEB_PACKAGES); do \
	    dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q 'ok installed' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	    echo "Installing:" $$missing; \
	    $(SUDO) apt-get update -qq && \
	    DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq --no-install-recommends $$missing >/dev/null; \
	fi

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)

configure: $(BUILD)/build.ninja

build: configure
	cmake --build $(BUILD) -j $(JOBS)

test: deps
	@$(MAKE) --no-print-directory build
	cd $(BUILD) && ctest -j $(JOBS) --output-on-failure --timeout 300 -LE package

run: deps
	@$(MAKE) --no-print-directory build
	@if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ]; then \
	    $(BUILD)/bin/kvprog --virtual; \
	else \
	    echo "No display (DISPLAY and WAYLAND_DISPLAY are not set): falling back to the command line, kvprog-cli."; \
	    echo "Programming a virtual 24C02 with random data, reading it back and verifying it:"; \
	    mkdir -p $(BUILD)/run && head -c 256 /dev/urandom > $(BUILD)/run/demo.bin && \
	    $(BUILD)/bin/kvprog-cli --virtual -y program -d 24C02 -i $(BUILD)/run/demo.bin --target-dump $(BUILD)/run/part.bin && \
	    $(BUILD)/bin/kvprog-cli --virtual read -d 24C02 -o $(BUILD)/run/readback.bin --target-image $(BUILD)/run/part.bin && \
	    $(BUILD)/bin/kvprog-cli --virtual verify -d 24C02 -i $(BUILD)/run/demo.bin --target-image $(BUILD)/run/part.bin && \
	    cmp -s $(BUILD)/run/demo.bin $(BUILD)/run/readback.bin && echo "Read back: the same 256 bytes."; \
	fi

bench: deps
	@$(MAKE) --no-print-directory build
	@for b in $(BUILD)/bin/bench_*; do echo "== $$b"; $$b --benchmark_min_time=0.2; done

# The libFuzzer targets (fuzz/) built with clang under AddressSanitizer and UBSan
# in their own tree, then each run for FUZZ_SECONDS from its seeds in
# fuzz/corpus/NAME; what a run finds new stays in $(FUZZ_BUILD)/corpus/NAME.
# FUZZ_TARGETS picks some (e.g. FUZZ_TARGETS="intelhex cli_parsers").
FUZZ_BUILD   ?= build-fuzz
FUZZ_SECONDS ?= 10
FUZZ_TARGETS ?= $(sort $(basename $(notdir $(filter-out fuzz/fuzzreader.h,$(wildcard fuzz/*.cpp)))))

fuzz: deps
	@[ -f $(FUZZ_BUILD)/build.ninja ] || \
	    CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKV_FUZZ=ON
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target $(addprefix fuzz_,$(FUZZ_TARGETS))
	@# The script targets' seeds are the tests' reference programs, each behind
	@# the byte that names its language (0 Pascal, 2 JScript, 3 C++Script, 4 BasicScript).
	@rm -rf $(FUZZ_BUILD)/seeds/scripts && mkdir -p $(FUZZ_BUILD)/seeds/scripts && \
	for f in tests/scripting/corpus/*.pas tests/scripting/corpus/js/*.js \
	         tests/scripting/corpus/cpp/*.cpp tests/scripting/corpus/vb/*.vb; do \
	    case $$f in *.js) l='\002';; *.cpp) l='\003';; *.vb) l='\004';; *) l='\000';; esac; \
	    { printf "$$l"; cat $$f; } > $(FUZZ_BUILD)/seeds/scripts/$$(echo $$f | tr / _); \
	done
	@for t in $(FUZZ_TARGETS); do \
	    echo "== fuzz_$$t ($(FUZZ_SECONDS) s)"; \
	    mkdir -p $(FUZZ_BUILD)/corpus/$$t; \
	    case $$t in script_*) seeds=$(FUZZ_BUILD)/seeds/scripts;; *) seeds=fuzz/corpus/$$t;; esac; \
	    if ! $(FUZZ_BUILD)/bin/fuzz_$$t $(FUZZ_BUILD)/corpus/$$t $$seeds \
	        -max_total_time=$(FUZZ_SECONDS) -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
	        -artifact_prefix=$(FUZZ_BUILD)/fuzz_$$t- > $(FUZZ_BUILD)/fuzz_$$t.log 2>&1; then \
	        tail -n 40 $(FUZZ_BUILD)/fuzz_$$t.log; \
	        echo "fuzz_$$t found a fault: the input is saved as $(FUZZ_BUILD)/fuzz_$$t-*"; exit 1; \
	    fi; \
	    grep -E '^(Done|stat::(number_of_executed_units|average_exec_per_sec|new_units_added|peak_rss_mb))' \
	        $(FUZZ_BUILD)/fuzz_$$t.log; \
	done

clean:
	rm -rf $(BUILD)
