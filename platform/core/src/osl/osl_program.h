#pragma once
// A compiled shader: the tree of typed expressions and statements the interpreter walks.
// Names are resolved to slots of one frame (the parameters first, then the shading
// globals, then the locals), conversions between types are explicit nodes, so running
// looks nothing up and checks no types.
#include <memory>
#include <string>
#include <vector>

#include "osl_shader.h"

namespace ox::osl {

enum class Op : uint8_t { kAdd, kSub, kMul, kDiv, kMod, kEq, kNe, kLt, kLe, kGt, kGe, kBitAnd, kBitOr, kBitXor, kNeg, kNot, kBitNot, kAnd, kOr };

struct Expr {
  enum Kind : uint8_t {
    kConst,      // constant
    kVar,        // slot
    kConvert,    // args[0] to type
    kUnary,      // op args[0]
    kBinary,     // args[0] op args[1], both of `operand`
    kLogical,    // && or ||, short-circuit, on truth values
    kTernary,    // args[0] ? args[1] : args[2]
    kAssign,     // slot = args[0] (whole), or slot[args[1]] = args[0] (one component)
    kIncDec,     // slot += op (1 or -1); `post`: the value before
    kCall,       // built-in function `op` of args
    kConstruct,  // a triple of args (one or three floats)
    kIndex,      // component args[1] of triple args[0]
  };
  Kind kind = kConst;
  Type type = Type::kFloat;
  Type operand = Type::kFloat;  // kBinary, kUnary: the type both operands have
  Op op_code = Op::kAdd;
  int op = 0;                   // kCall: the function; kIncDec: +1 or -1
  int slot = 0;
  bool post = false;
  Value constant;
  std::vector<std::unique_ptr<Expr>> args;
};

struct Stmt {
  enum Kind : uint8_t { kExpr, kBlock, kIf, kLoop, kBreak, kContinue, kReturn };
  Kind kind = kExpr;
  std::unique_ptr<Expr> expr;                  // kExpr; kIf, kLoop: the condition (none: true)
  std::unique_ptr<Expr> step;                  // kLoop: after each round
  std::vector<std::unique_ptr<Stmt>> children;  // kBlock: in order; kIf: then, else; kLoop: body
  bool test_first = true;                      // kLoop: false for do/while
};

// Slots of the shading globals, after the parameters.
enum GlobalSlot { kGlobalP, kGlobalN, kGlobalNg, kGlobalI, kGlobalU, kGlobalV, kGlobalTime, kGlobalCount };

class Program {
 public:
  std::string name;
  std::vector<Param> params;
  std::vector<Type> slots;  // every slot's type
  std::vector<std::unique_ptr<Stmt>> body;
  std::vector<std::unique_ptr<std::string>> strings;  // literals and string defaults

  int GlobalBase() const { return static_cast<int>(params.size()); }
  const std::string* Intern(const std::string& text);
};

// The value of an expression that reads no variable (a parameter's default).
Value EvaluateConstant(const Expr& expr);

// Truth of an int or float value.
inline bool Truth(Type type, const Value& v) { return type == Type::kInt ? v.i != 0 : v.f[0] != 0.0f; }

}  // namespace ox::osl
