// The Var instruction of the machine: variants, and the members of objects
// they hold, reached by name. Kept apart from the dispatch loop, whose code
// stays as tight as the typed instructions need.
#include "scripting/engine/library.h"
#include "scripting/engine/variant.h"
#include "scripting/engine/vm.h"

namespace kv::script {

namespace {
std::string TypeNameOf(const TNode* t) {
  return t && t->Kind == TNodeKind::TypeName ? t->Name : std::string();
}
} // namespace

void TVm::VarStep(const TInstr& in) {
  if (in.A >= static_cast<int32_t>(TVarOp::GetMember)) {
    VarMember(in);
    return;
  }
  Sp = VarExec(static_cast<TVarOp>(in.A), in.B, Sp);
  if (in.C) // ToObj: the class the typed code expects
    CheckClass(Sp[-1], C->Classes[static_cast<size_t>(in.C - 1)]);
}

void TVm::CheckClass(const TValue& v, const TClassDef* want) const {
  const TClassDef* cls = ObjectClass(v);
  if (ObjectPtr(v) && want && (!cls || !cls->InheritsFrom(want)))
    throw TScriptError("Invalid class typecast: " + (cls ? cls->Name : std::string("?")) +
                       " is not " + want->Name);
}

// A variant for a host parameter of the named type: converted, and an object
// checked against the class named.
void TVm::VarArgument(TValue& v, const std::string& type) const {
  VarToTyped(v, type);
  if (v.Tag == TTag::Obj && C->Library) CheckClass(v, C->Library->FindClass(type));
  if (v.Tag != TTag::Obj && C->Library && C->Library->FindClass(type))
    throw TScriptError("Object of class " + type + " expected");
}

// The dynamically typed dialects reach an object's members by name when
// running: arguments and results convert by the declared types.
void TVm::VarMember(const TInstr& in) {
  auto op = static_cast<TVarOp>(in.A);
  const std::string& name = C->Consts[static_cast<size_t>(in.B)].AsString();
  int argc = op == TVarOp::CallMember ? in.C : 0;
  TValue* objAt = op == TVarOp::CallMember ? Sp - argc - 1 : Sp - 1;
  TValue obj = *objAt;
  void* self = ObjectPtr(obj);
  const TClassDef* cls = ObjectClass(obj);
  if (!self || !cls) throw TScriptError("Object expected for '." + name + "'");
  if (op != TVarOp::CallMember) {
    const THostProperty* p = cls->FindProperty(name);
    if (p && in.W && p->Name != name) p = nullptr; // spelled as declared, where case matters
    if (!p || p->IndexType)
      throw TScriptError("Unknown property '" + name + "' of class '" + cls->Name + "'");
    std::string type = TypeNameOf(p->Type.get());
    if (op == TVarOp::GetMember) {
      if (!p->Get) throw TScriptError("Property '" + p->Name + "' cannot be read");
      THostCall call(*this, nullptr, 0);
      call.Self = self;
      call.SelfValue = obj;
      call.Class = cls;
      p->Get(call);
      VarFromTyped(call.Result, type);
      Sp[-1] = std::move(call.Result);
      return;
    }
    if (!p->Set) throw TScriptError("Property '" + p->Name + "' cannot be written");
    TValue value = Sp[-2];
    VarArgument(value, type);
    THostCall call(*this, &value, 1);
    call.Self = self;
    call.SelfValue = obj;
    call.Class = cls;
    p->Set(call);
    (--Sp)->Release();
    (--Sp)->Release();
    return;
  }
  const THostFunction* f = nullptr;
  for (const THostFunction* m : cls->FindMethods(name))
    if (!(m->Heading->Flags & nfConstructor) && (!in.W || m->Name == name)) {
      size_t params = 0;
      for (auto& g : m->Heading->Kids)
        params += g->Names.size();
      if (params == static_cast<size_t>(argc)) f = m;
    }
  if (!f && argc == 1) { // list.Strings(1): an indexed property read
    const THostProperty* p = cls->FindProperty(name);
    if (p && p->IndexType && p->Get && (!in.W || p->Name == name)) {
      TValue index = objAt[1];
      VarArgument(index, TypeNameOf(p->IndexType.get()));
      THostCall call(*this, &index, 1);
      call.Self = self;
      call.SelfValue = obj;
      call.Class = cls;
      p->Get(call);
      VarFromTyped(call.Result, TypeNameOf(p->Type.get()));
      while (Sp > objAt)
        (--Sp)->Release();
      *Sp++ = std::move(call.Result);
      return;
    }
  }
  if (!f)
    throw TScriptError("No method '" + name + "' of class '" + cls->Name + "' takes " +
                       std::to_string(argc) + " arguments");
  TValue* args = objAt + 1;
  int k = 0;
  for (auto& g : f->Heading->Kids) {
    if (g->Flags & nfVar) throw TScriptError("'" + f->Name + "' cannot be called on a variant");
    for (size_t i = 0; i < g->Names.size(); ++i)
      VarArgument(args[k++], TypeNameOf(g->Kids.empty() ? nullptr : g->Kids[0].get()));
  }
  THostCall call(*this, args, argc);
  call.Self = self;
  call.SelfValue = obj;
  call.Class = cls;
  f->Fn(call);
  VarFromTyped(call.Result, TypeNameOf(f->Heading->Aux.get()));
  while (Sp > objAt)
    (--Sp)->Release();
  *Sp++ = std::move(call.Result);
}

} // namespace kv::script
