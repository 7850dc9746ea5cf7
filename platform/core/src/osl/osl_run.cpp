// The interpreter: walks a compiled shader's tree at one shading point. Every operation has
// a defined result: division by zero gives 0, int arithmetic wraps, and a loop that runs
// past Shader::kMaxLoopRounds rounds in one run stops the run.
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "osl_builtins.h"
#include "osl_program.h"

namespace ox::osl {
namespace {

// Tells the caller of Exec how a statement ended. A loop absorbs kBreak and kContinue, while
// kReturn and kStop travel up through blocks and loops to Shader::Run.
enum class Flow { kNext, kBreak, kContinue, kReturn, kStop };

// Casting a NaN or out-of-range float to int is undefined in C++, so those cases are settled
// first: NaN gives 0 and 3e9 gives INT_MAX. The rest truncates toward zero, so -2.7 gives -2.
int ToInt(float x) {
  if (!(x == x)) return 0;
  // This is the largest float below 2^31; INT_MAX itself has no exact float form.
  if (x >= 2147483520.0f) return INT_MAX;
  if (x <= -2147483648.0f) return INT_MIN;
  return static_cast<int>(x);
}
// Keeps the low 32 bits, going through unsigned types so that nothing overflows on the way:
// 2147483648 becomes -2147483648.
int Wrap(long long x) { return static_cast<int>(static_cast<unsigned int>(static_cast<unsigned long long>(x))); }

// Fills the field that `to` reads and leaves the others at zero. A triple turned into an int or
// float gives its first component, and a scalar turned into a triple is repeated, so 3 becomes (3,
// 3, 3).
Value Convert(const Value& v, Type from, Type to) {
  Value out;
  if (to == Type::kString) return v;
  if (to == Type::kInt) {
    out.i = from == Type::kInt ? v.i : ToInt(v.f[0]);
  } else if (to == Type::kFloat) {
    out.f[0] = from == Type::kInt ? static_cast<float>(v.i) : v.f[0];
  } else if (IsTriple(from)) {
    std::memcpy(out.f, v.f, sizeof out.f);
  } else {
    const float x = from == Type::kInt ? static_cast<float>(v.i) : v.f[0];
    out.f[0] = out.f[1] = out.f[2] = x;
  }
  return out;
}

float Div(float a, float b) { return b != 0.0f ? a / b : 0.0f; }

// Operands are widened to long long before arithmetic because signed int overflow is undefined.
// Comparisons give 1 or 0.
int IntOp(Op op, int a, int b) {
  switch (op) {
    case Op::kAdd: return Wrap(static_cast<long long>(a) + b);
    case Op::kSub: return Wrap(static_cast<long long>(a) - b);
    case Op::kMul: return Wrap(static_cast<long long>(a) * b);
    // INT_MIN / -1 is 2147483648 in long long and wraps back to INT_MIN; in plain int the division
    // itself would overflow.
    case Op::kDiv: return b == 0 ? 0 : Wrap(static_cast<long long>(a) / b);
    // The result takes the sign of a: -7 % 3 is -1.
    case Op::kMod: return b == 0 ? 0 : static_cast<int>(static_cast<long long>(a) % b);
    case Op::kEq: return a == b;
    case Op::kNe: return a != b;
    case Op::kLt: return a < b;
    case Op::kLe: return a <= b;
    case Op::kGt: return a > b;
    case Op::kGe: return a >= b;
    case Op::kBitAnd: return a & b;
    case Op::kBitOr: return a | b;
    case Op::kBitXor: return a ^ b;
    default: return 0;
  }
}

float FloatOp(Op op, float a, float b) {
  switch (op) {
    case Op::kAdd: return a + b;
    case Op::kSub: return a - b;
    case Op::kMul: return a * b;
    case Op::kDiv: return Div(a, b);
    default: return 0.0f;
  }
}

// Holds the state of one run: the slots and the count of loop rounds. Eval computes expressions
// and Exec runs statements, both by recursion over the tree. A null frame serves constant
// expressions, where variables read as zero and assignments store nothing.
class Runner {
 public:
  explicit Runner(Value* frame) : frame_(frame) {}

  bool stopped() const { return stopped_; }

  Value Eval(const Expr& e) {
    switch (e.kind) {
      case Expr::kConst: return e.constant;
      case Expr::kVar: return frame_ ? frame_[e.slot] : Value{};
      case Expr::kConvert: return Convert(Eval(*e.args[0]), e.args[0]->type, e.type);
      case Expr::kUnary: return Unary(e);
      case Expr::kBinary: return Binary(e);
      case Expr::kLogical: {
        Value out;
        const Expr& a = *e.args[0];
        const bool left = Truth(a.type, Eval(a));
        // Short circuit: when the left side settles the result, the right side is not evaluated,
        // so its assignments and calls do not happen.
        if (e.op_code == Op::kAnd ? !left : left) {
          out.i = left;
          return out;
        }
        const Expr& b = *e.args[1];
        out.i = Truth(b.type, Eval(b));
        return out;
      }
      case Expr::kTernary: {
        const Expr& c = *e.args[0];
        return Truth(c.type, Eval(c)) ? Eval(*e.args[1]) : Eval(*e.args[2]);
      }
      case Expr::kAssign: {
        // The value is computed before the index, so side effects in the index expression come
        // second.
        const Value value = Eval(*e.args[0]);
        if (!frame_) return value;
        // One argument replaces the whole slot; a second one is a component index.
        if (e.args.size() == 1) {
          frame_[e.slot] = value;
        } else {
          const int index = Eval(*e.args[1]).i;
          // The index is clamped to 0..2, so -1 writes f[0] and 5 writes f[2], never outside the
          // array.
          frame_[e.slot].f[index < 0 ? 0 : index > 2 ? 2 : index] = value.f[0];
        }
        return value;
      }
      case Expr::kIncDec: {
        if (!frame_) return {};
        Value& v = frame_[e.slot];
        // Copied before the update because v refers to the slot itself; the postfix form must
        // return the old value.
        const Value before = v;
        if (e.type == Type::kInt) v.i = Wrap(static_cast<long long>(v.i) + e.op);
        else v.f[0] += static_cast<float>(e.op);
        return e.post ? before : v;
      }
      case Expr::kCall: {
        Value args[4];
        const int count = static_cast<int>(e.args.size() < 4 ? e.args.size() : 4);
        // Arguments are evaluated left to right, at most as many as the array holds.
        for (int i = 0; i < count; ++i) args[i] = Eval(*e.args[static_cast<std::size_t>(i)]);
        Value out;
        RunBuiltin(e.op, e.type, args, count, out);
        return out;
      }
      case Expr::kConstruct: {
        Value out;
        for (int i = 0; i < 3; ++i) out.f[i] = Eval(*e.args[static_cast<std::size_t>(i)]).f[0];
        return out;
      }
      case Expr::kIndex: {
        const Value base = Eval(*e.args[0]);
        const int index = Eval(*e.args[1]).i;
        Value out;
        out.f[0] = base.f[index < 0 ? 0 : index > 2 ? 2 : index];
        return out;
      }
    }
    return {};
  }

  // Runs one statement and reports how control leaves it. A block passes on the first result other
  // than kNext and skips its remaining children.
  Flow Exec(const Stmt& s) {
    switch (s.kind) {
      case Stmt::kExpr:
        if (s.expr) Eval(*s.expr);
        return Flow::kNext;
      case Stmt::kBlock:
        for (const auto& child : s.children)
          if (const Flow flow = Exec(*child); flow != Flow::kNext) return flow;
        return Flow::kNext;
      case Stmt::kIf:
        if (Truth(s.expr->type, Eval(*s.expr))) return Exec(*s.children[0]);
        return s.children.size() > 1 ? Exec(*s.children[1]) : Flow::kNext;
      case Stmt::kLoop:
        for (bool first = true;; first = false) {
          // A loop without test_first skips the test in its first round, which gives do/while. A
          // missing condition counts as true.
          if ((s.test_first || !first) && s.expr && !Truth(s.expr->type, Eval(*s.expr))) break;
          // The count covers all loops of the run, nested ones included: 1000 outer rounds of 1000
          // inner ones need 1001000 and are stopped.
          if (++rounds_ > Shader::kMaxLoopRounds) {
            stopped_ = true;
            return Flow::kStop;
          }
          const Flow flow = Exec(*s.children[0]);
          if (flow == Flow::kBreak) break;
          if (flow == Flow::kReturn || flow == Flow::kStop) return flow;
          // Reached after kContinue too, so `continue` in a for loop still advances it.
          if (s.step) Eval(*s.step);
        }
        return Flow::kNext;
      case Stmt::kBreak: return Flow::kBreak;
      case Stmt::kContinue: return Flow::kContinue;
      case Stmt::kReturn: return Flow::kReturn;
    }
    return Flow::kNext;
  }

 private:
  Value Unary(const Expr& e) {
    const Value a = Eval(*e.args[0]);
    Value out;
    switch (e.op_code) {
      case Op::kNeg:
        // Negated in long long, since -INT_MIN does not fit an int; it wraps back to INT_MIN.
        if (e.operand == Type::kInt) out.i = Wrap(-static_cast<long long>(a.i));
        else
          for (int c = 0; c < 3; ++c) out.f[c] = -a.f[c];
        return out;
      case Op::kNot: out.i = !Truth(e.operand, a); return out;
      default: out.i = ~a.i; return out;
    }
  }

  // Chooses by the operands' type, not the result's, because comparing floats or triples gives an
  // int. Both sides are evaluated, left first.
  Value Binary(const Expr& e) {
    const Value a = Eval(*e.args[0]);
    const Value b = Eval(*e.args[1]);
    Value out;
    switch (e.operand) {
      case Type::kInt: out.i = IntOp(e.op_code, a.i, b.i); return out;
      case Type::kString: {
        // A null string pointer compares equal to an empty string.
        const bool same = (a.s ? *a.s : std::string()) == (b.s ? *b.s : std::string());
        out.i = e.op_code == Op::kEq ? same : !same;
        return out;
      }
      case Type::kFloat:
        switch (e.op_code) {
          case Op::kEq: out.i = a.f[0] == b.f[0]; return out;
          case Op::kNe: out.i = a.f[0] != b.f[0]; return out;
          case Op::kLt: out.i = a.f[0] < b.f[0]; return out;
          case Op::kLe: out.i = a.f[0] <= b.f[0]; return out;
          case Op::kGt: out.i = a.f[0] > b.f[0]; return out;
          case Op::kGe: out.i = a.f[0] >= b.f[0]; return out;
          default: out.f[0] = FloatOp(e.op_code, a.f[0], b.f[0]); return out;
        }
      default: {
        if (e.op_code == Op::kEq || e.op_code == Op::kNe) {
          // Triples are equal when all three components are; one differing or NaN component makes
          // != true.
          const bool same = a.f[0] == b.f[0] && a.f[1] == b.f[1] && a.f[2] == b.f[2];
          out.i = e.op_code == Op::kEq ? same : !same;
          return out;
        }
        for (int c = 0; c < 3; ++c) out.f[c] = FloatOp(e.op_code, a.f[c], b.f[c]);
        return out;
      }
    }
  }

  // Borrowed from the caller, which must keep it alive while the Runner is in use.
  Value* frame_;
  long rounds_ = 0;
  bool stopped_ = false;
};

}  // namespace

// Runs without a frame, so the result depends on the expression alone.
Value EvaluateConstant(const Expr& expr) { return Runner(nullptr).Eval(expr); }

// Works on a private frame whose first slots are the parameters, and copies only outputs back. The
// outputs are copied even when the run was stopped, so they then hold what had been written by
// that time.
bool Shader::Run(const Globals& globals, Value* values) const {
  const Program& p = *program_;
  const std::size_t count = p.slots.size();
  constexpr std::size_t kSmall = 64;
  Value small[kSmall];
  std::vector<Value> large;
  Value* frame = small;
  // Up to 64 slots stay on the stack, which spares a heap allocation for each shading point.
  if (count > kSmall) {
    large.resize(count);
    frame = large.data();
  }
  const std::size_t params = p.params.size();
  for (std::size_t i = 0; i < params; ++i) frame[i] = values[i];
  for (std::size_t i = params; i < count; ++i) frame[i] = Value{};
  // Must follow the clearing loop above, which zeroes the slots after the parameters.
  const auto triple = [&](int slot, const float* xyz) { std::memcpy(frame[p.GlobalBase() + slot].f, xyz, 3 * sizeof(float)); };
  triple(kGlobalP, globals.P);
  triple(kGlobalN, globals.N);
  triple(kGlobalNg, globals.Ng);
  triple(kGlobalI, globals.I);
  frame[p.GlobalBase() + kGlobalU].f[0] = globals.u;
  frame[p.GlobalBase() + kGlobalV].f[0] = globals.v;
  frame[p.GlobalBase() + kGlobalTime].f[0] = globals.time;
  Runner runner(frame);
  for (const auto& stmt : p.body) {
    const Flow flow = runner.Exec(*stmt);
    if (flow == Flow::kReturn || flow == Flow::kStop) break;
  }
  for (std::size_t i = 0; i < params; ++i)
    if (p.params[i].output) values[i] = frame[i];
  return !runner.stopped();
}

}  // namespace ox::osl
