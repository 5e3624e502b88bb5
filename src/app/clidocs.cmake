# Writes kvprog-cli's manual page and bash completion with the built program:
#   cmake -DCLI=path/to/kvprog-cli -DMAN=out.1 -DCOMPLETION=out -P clidocs.cmake
foreach(doc MAN COMPLETION)
  get_filename_component(dir ${${doc}} DIRECTORY)
  file(MAKE_DIRECTORY ${dir})
endforeach()
execute_process(COMMAND ${CLI} --help-man OUTPUT_FILE ${MAN} RESULT_VARIABLE man_rc)
execute_process(COMMAND ${CLI} --completion bash OUTPUT_FILE ${COMPLETION}
                RESULT_VARIABLE completion_rc)
if(NOT man_rc EQUAL 0 OR NOT completion_rc EQUAL 0)
  file(REMOVE ${MAN} ${COMPLETION})
  message(FATAL_ERROR "kvprog-cli could not write its manual page or completion")
endif()
