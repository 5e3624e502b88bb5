#pragma once

#include <string>
#include <vector>

namespace kv::script {

class TScriptLibrary;

// What a completion item is; travels with the offered text.
enum TCompletionTag : int {
  ctNone = 0,
  ctVar = 1,
  ctProperty = 2,
  ctEvent = 3,
  ctMethod = 4,
  ctFunction = 5,
  ctProcedure = 6
};

struct TCompletionItem {
  std::string Text;
  int Tag = ctNone;
  bool operator==(const TCompletionItem&) const = default;
};

// The script page's completion list: one item per declaration a script sees
// (functions, classes with their members, constants and variables), and the
// parameter hints of the global routines.
class TCompletionList {
public:
  void Build(const TScriptLibrary& library);
  void Clear();

  const std::vector<TCompletionItem>& Items() const { return List; }
  const std::vector<std::string>& ParamHints() const { return Hints; }

  // The items offered for the token being typed ("Dev.Na" completes "Na"),
  // in list order, each text led by its kind ("function ", "var " ...).
  std::vector<TCompletionItem> Offer(const std::string& token) const;
  // The hint of the routine named `name` (any case), or "".
  std::string HintFor(const std::string& name) const;

  static std::string KindPrefix(int tag);
  // The identifier an offered text names: what the editor puts in place of
  // the typed part ("function AddDevice( ..." gives "AddDevice").
  static std::string NameOf(const std::string& offered);

private:
  std::vector<TCompletionItem> List;
  std::vector<std::string> Hints;
};

} // namespace kv::script
