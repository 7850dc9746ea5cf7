// The compiler: parses the source into the typed tree of osl_program.h in one pass, names
// resolved as they are met (a name is declared before it is used). A syntax error ends the
// compile; errors of names and types are collected and the compile goes on past them.
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <map>
#include <mutex>
#include <set>

#include "osl_builtins.h"
#include "osl_lexer.h"
#include "osl_program.h"

namespace ox::osl {

bool IsTriple(Type type) { return type == Type::kColor || type == Type::kPoint || type == Type::kVector || type == Type::kNormal; }

const char* TypeName(Type type) {
  switch (type) {
    case Type::kInt: return "int";
    case Type::kFloat: return "float";
    case Type::kColor: return "color";
    case Type::kPoint: return "point";
    case Type::kVector: return "vector";
    case Type::kNormal: return "normal";
    case Type::kString: return "string";
    default: return "void";
  }
}

// Equal texts share one pointer. Each string has its own allocation, so the pointers kept in
// constants stay valid while `strings` grows, and they live as long as the Program.
const std::string* Program::Intern(const std::string& text) {
  for (const auto& s : strings)
    if (*s == text) return s.get();
  strings.push_back(std::make_unique<std::string>(text));
  return strings.back().get();
}

namespace {

using ExprPtr = std::unique_ptr<Expr>;
using StmtPtr = std::unique_ptr<Stmt>;

struct StopCompile {};  // thrown at a syntax error, caught by Compile

bool IsNumber(Type t) { return t == Type::kInt || t == Type::kFloat; }
bool IsNumeric(Type t) { return IsNumber(t) || IsTriple(t); }

const std::set<std::string>& ShaderKinds() {
  static const std::set<std::string> kKinds{"shader", "surface", "displacement", "volume"};
  return kKinds;
}

// Type names the language has that this compiler does not take.
const std::set<std::string>& UnsupportedTypes() {
  static const std::set<std::string> kTypes{"matrix", "closure", "struct"};
  return kTypes;
}

// A recursive descent parser with roughly one function per grammar level. File reads the shader's
// header, its parameters through Params and its body through Statement; the expression functions
// return trees that are already typed, with conversions put in as nodes. They share the cursor
// pos_, the visible names in scopes_ and the program being filled. An object serves for one
// source, because Run moves the errors and the program out of it.
class Compiler {
 public:
  explicit Compiler(const std::string& source) : lexed_(Tokenize(source)), program_(std::make_unique<Program>()) {}

  // StopCompile ends up here from any depth, after its message has been stored, so the handler has
  // nothing left to do.
  CompileResult Run() {
    CompileResult result;
    try {
      if (!lexed_.error.empty()) {
        errors_.push_back(Message(lexed_.error, lexed_.error_line));
        throw StopCompile{};
      }
      File();
    } catch (const StopCompile&) {
    }
    result.errors = std::move(errors_);
    // A program with even one error is dropped: the trees may then hold placeholder nodes that
    // should not be run.
    if (result.errors.empty()) result.shader = std::make_shared<const Shader>(std::move(program_));
    return result;
  }

 private:
  // Statement, Assignment and Unary each count one level, which bounds the recursion before the
  // stack runs out. A parenthesis costs two levels, so a plain expression statement can nest 126
  // of them (3 + 2 * 126 = 255).
  static constexpr int kMaxDepth = 256;
  // Limits a run of operators on one precedence level, which is read in a loop and so escapes the
  // depth count. 1023 operators in a row pass; after the 1024th the compile stops.
  static constexpr int kMaxChain = 1024;
  static constexpr std::size_t kMaxErrors = 20;

  // ---- Tokens ----
  const Token& Peek(std::size_t ahead = 0) const {
    // A look past the end gives the last token again instead of reading out of range. The list
    // must hold at least one token, or size() - 1 would wrap around.
    return lexed_.tokens[std::min(pos_ + ahead, lexed_.tokens.size() - 1)];
  }
  // The token returned stays valid after further calls, since the token list does not change
  // during parsing. Callers rely on this when they use a name after reading its arguments.
  const Token& Next() {
    const Token& t = Peek();
    // The cursor stays on the last token, so code that meets the end of the source keeps seeing
    // it.
    if (pos_ + 1 < lexed_.tokens.size()) ++pos_;
    return t;
  }
  // Compares whole tokens and their kind: "<" does not match "<=", and a string literal holding
  // ")" does not close anything.
  bool IsPunct(const char* text, std::size_t ahead = 0) const {
    const Token& t = Peek(ahead);
    return t.kind == Token::kPunct && t.text == text;
  }
  bool IsWord(const char* text, std::size_t ahead = 0) const {
    const Token& t = Peek(ahead);
    return t.kind == Token::kName && t.text == text;
  }
  bool Accept(const char* text) {
    if (!IsPunct(text)) return false;
    Next();
    return true;
  }
  void Expect(const char* text, const std::string& message) {
    if (!Accept(text)) Syntax(message);
  }
  static std::string Describe(const Token& t) {
    switch (t.kind) {
      case Token::kEnd: return "the end of the source";
      case Token::kString: return "\"" + t.text + "\"";
      default: return "'" + t.text + "'";
    }
  }

  // ---- Errors ----
  static std::string Message(const std::string& text, int line) {
    return "<source>:" + std::to_string(line) + ": error: " + text;
  }
  // A line of 0 stands for the line of the current token. Being noreturn, it lets callers such as
  // ReadType and Primary end a path without a value.
  [[noreturn]] void Syntax(const std::string& text, int line = 0) {
    errors_.push_back(Message(text, line ? line : Peek().line));
    throw StopCompile{};
  }
  // Returns to the caller unless the limit is reached, so the caller must go on with something
  // usable, usually Poison or Zero. The 20th error stops the compile.
  void Error(const std::string& text, int line) {
    errors_.push_back(Message(text, line));
    if (errors_.size() >= kMaxErrors) throw StopCompile{};
  }

  // ---- Types ----
  static bool TypeOf(const std::string& word, Type& type) {
    static const std::map<std::string, Type> kTypes = {
        {"int", Type::kInt},       {"float", Type::kFloat},   {"color", Type::kColor},   {"point", Type::kPoint},
        {"vector", Type::kVector}, {"normal", Type::kNormal}, {"string", Type::kString}, {"void", Type::kVoid}};
    const auto found = kTypes.find(word);
    if (found == kTypes.end()) return false;
    type = found->second;
    return true;
  }
  bool IsTypeWord(std::size_t ahead = 0) const {
    Type t;
    const Token& tok = Peek(ahead);
    // Unsupported type names count too, so that "matrix m;" is read as a declaration and gets the
    // message about its type, not one about an undeclared name.
    return tok.kind == Token::kName && (TypeOf(tok.text, t) || UnsupportedTypes().count(tok.text));
  }
  // A type word at the cursor; unsupported ones are an error.
  Type ReadType(const char* what) {
    // `what` is placed directly before "type" in the messages, so it has to end in a space unless
    // it is empty.
    const Token& t = Next();
    Type type;
    if (t.kind == Token::kName && TypeOf(t.text, type)) return type;
    if (t.kind == Token::kName && UnsupportedTypes().count(t.text)) Syntax("unsupported " + std::string(what) + "type '" + t.text + "'", t.line);
    Syntax(std::string(what) + "type expected, not " + Describe(t), t.line);
  }

  // The conversions made without a cast: int to float, and any number or triple to a triple. A
  // float does not become an int, so "int i = 1.5;" is an error while "(int) 1.5" is accepted.
  static bool Assignable(Type from, Type to) {
    if (from == to) return true;
    if (to == Type::kFloat) return from == Type::kInt;
    if (IsTriple(to)) return IsNumeric(from);
    return false;
  }
  static ExprPtr Make(Expr::Kind kind, Type type) {
    auto e = std::make_unique<Expr>();
    e->kind = kind;
    e->type = type;
    return e;
  }
  // What an expression in error stands for: taken silently wherever it goes, so that one
  // error is said once.
  static ExprPtr Poison() { return Make(Expr::kConst, Type::kVoid); }
  // Void can serve as the mark because no valid expression has that type: built-ins do not return
  // it and a cast to it is refused.
  static bool Poisoned(const ExprPtr& e) { return e->type == Type::kVoid; }
  static ExprPtr Zero(Type type) {
    // Void is turned into float here, since a void constant would be taken for Poison further on.
    ExprPtr e = Make(Expr::kConst, type == Type::kVoid ? Type::kFloat : type);
    return e;
  }
  // Makes the node without checking that the conversion is allowed; callers decide that first, by
  // Assignable, Cast or the typing rules of operators and built-ins.
  static ExprPtr ConvertTo(ExprPtr e, Type to) {
    if (e->type == to) return e;
    ExprPtr c = Make(Expr::kConvert, to);
    c->args.push_back(std::move(e));
    return c;
  }
  // `e` converted to `to` as an assignment converts; an error (and a zero) when it cannot be.
  ExprPtr Implicit(ExprPtr e, Type to, int line, const std::string& what) {
    if (Poisoned(e)) return Zero(to);
    // A noise assigned to a triple is the noise of that type, one field per component.
    if (e->kind == Expr::kCall && e->type == Type::kFloat && IsTriple(to) && TypedByReader(e->op)) e->type = to;
    if (Assignable(e->type, to)) return ConvertTo(std::move(e), to);
    Error("cannot " + what + " '" + TypeName(e->type) + "' to '" + TypeName(to) + "'", line);
    return Zero(to);
  }
  ExprPtr Condition(ExprPtr e, int line) {
    if (Poisoned(e)) return Zero(Type::kInt);
    // A number is passed on in its own type, not converted to int, so 0.5 is not cut to 0 before
    // it is tested.
    if (IsNumber(e->type)) return e;
    Error(std::string("a condition must be an int or a float, not '") + TypeName(e->type) + "'", line);
    return Zero(Type::kInt);
  }

  // ---- Names ----
  int NewSlot(Type type) {
    // Slots are not reused: variables of the same name in two separate blocks get two numbers, and
    // `slots` records the type of each.
    program_->slots.push_back(type);
    return static_cast<int>(program_->slots.size()) - 1;
  }
  void Declare(const std::string& name, int slot, int line) {
    // Looks at the innermost scope alone, so a name may hide one from further out. After a clash
    // the first declaration keeps the name.
    if (!scopes_.back().emplace(name, slot).second) Error("'" + name + "' was already declared in this scope", line);
  }
  int Lookup(const std::string& name) const {
    // Searched from the innermost scope outwards, which makes the nearest declaration win.
    for (auto scope = scopes_.rbegin(); scope != scopes_.rend(); ++scope)
      if (const auto found = scope->find(name); found != scope->end()) return found->second;
    return -1;
  }

  // Holds one nesting level for the life of a parsing function, on every way out of it. If the
  // constructor throws, its destructor does not run and the count stays one too high, which no
  // longer matters because the throw ends the compile.
  struct Depth {
    explicit Depth(Compiler& c) : compiler(c) {
      if (++compiler.depth_ > kMaxDepth) compiler.Syntax("the code is nested too deeply");
    }
    ~Depth() { --compiler.depth_; }
    Compiler& compiler;
  };

  // ---- The file and the shader ----
  void File() {
    // The whole source is searched first, so text without any shader keyword gets this plain
    // message instead of a complaint about its first token.
    const bool any = std::any_of(lexed_.tokens.begin(), lexed_.tokens.end(),
                                 [](const Token& t) { return t.kind == Token::kName && ShaderKinds().count(t.text); });
    if (!any) Syntax("no shader declaration", lexed_.tokens.back().line);
    if (Peek().kind != Token::kName || !ShaderKinds().count(Peek().text)) {
      // A type, a name and "(" look like a helper function placed before the shader, which gets a
      // message of its own.
      if (IsTypeWord() && Peek(1).kind == Token::kName && IsPunct("(", 2))
        Syntax("functions other than the shader are not supported ('" + Peek(1).text + "')");
      Syntax("a shader declaration expected, not " + Describe(Peek()));
    }
    Next();
    const Token& name = Next();
    if (name.kind != Token::kName) Syntax("shader name expected", name.line);
    program_->name = name.text;
    Expect("(", "'(' expected after the shader name");
    // The globals lie below the parameters, so a parameter named P hides the global P. This scope
    // stays empty until the parameters have been read.
    scopes_.emplace_back();  // the shading globals
    scopes_.emplace_back();  // the parameters
    Params();
    // The globals' slots follow the parameters'.
    static constexpr std::pair<const char*, Type> kGlobals[] = {{"P", Type::kPoint},  {"N", Type::kNormal}, {"Ng", Type::kNormal},
                                                                {"I", Type::kVector}, {"u", Type::kFloat},  {"v", Type::kFloat},
                                                                {"time", Type::kFloat}};
    // With two parameters, which hold slots 0 and 1, P gets slot 2 and time gets slot 8.
    for (const auto& [global, type] : kGlobals) scopes_.front()[global] = NewSlot(type);
    Expect("{", "'{' expected before the shader's body");
    // The body opens no scope of its own. Its outermost variables share the parameters' scope, so
    // a local with a parameter's name is reported as already declared, while one named like a
    // global is accepted.
    while (!IsPunct("}")) {
      if (Peek().kind == Token::kEnd) Syntax("'}' expected at the end of the shader's body");
      program_->body.push_back(Statement());
    }
    Next();
    if (Peek().kind != Token::kEnd) Syntax("only one shader per source, nothing after it (" + Describe(Peek()) + ")");
  }

  void Params() {
    if (Accept(")")) return;
    for (;;) {
      Param param;
      if (IsWord("output")) Next(), param.output = true;
      param.type = ReadType("parameter ");
      if (param.type == Type::kVoid) Syntax("a parameter cannot be void");
      const Token& name = Next();
      if (name.kind != Token::kName) Syntax("parameter name expected", name.line);
      param.name = name.text;
      param.line = name.line;
      if (IsPunct("[")) Syntax("array parameters are not supported ('" + param.name + "')");
      for (const Param& other : program_->params)
        if (other.name == param.name) Syntax("parameter '" + param.name + "' declared twice", name.line);
      if (!Accept("=")) Syntax("parameter '" + param.name + "' has no default value", name.line);
      const int line = Peek().line;
      // While this is set, Primary refuses variables and globals. It points into the local
      // `param`, so it is cleared before `param` is moved into the program.
      default_of_ = &param.name;
      ExprPtr value = Assignment();
      default_of_ = nullptr;
      // The error inside the default value has already been reported, so nothing is added here.
      if (Poisoned(value)) {
      } else if (!Assignable(value->type, param.type)) {
        Error("the default value of '" + param.name + "' is '" + TypeName(value->type) + "', not '" + TypeName(param.type) + "'",
              line);
      } else if (errors_.empty()) {
        // Evaluated as long as no error has been found at all, because after one the tree may
        // contain void nodes. The conversion comes first, so an int default of a float parameter
        // is stored as a float.
        param.value = EvaluateConstant(*ConvertTo(std::move(value), param.type));
        if (param.type == Type::kString && param.value.s) param.string_value = *param.value.s;
      }
      // Default values create no slots, so the parameter at index i of `params` holds slot i.
      const int slot = NewSlot(param.type);
      // Repeated parameter names have already stopped the compile above, and this scope holds
      // nothing but parameters, so Declare finds no clash here.
      Declare(param.name, slot, param.line);
      program_->params.push_back(std::move(param));
      if (Accept(")")) return;
      if (!Accept(",")) Syntax("',' or ')' expected");
    }
  }

  // ---- Statements ----
  StmtPtr Statement() {
    Depth depth(*this);
    auto stmt = std::make_unique<Stmt>();
    const int line = Peek().line;
    // A lone semicolon becomes an empty block, which gives the caller a statement node like any
    // other.
    if (Accept(";")) {
      stmt->kind = Stmt::kBlock;
      return stmt;
    }
    if (IsPunct("{")) {
      Next();
      stmt->kind = Stmt::kBlock;
      scopes_.emplace_back();
      while (!IsPunct("}")) {
        if (Peek().kind == Token::kEnd) Syntax("'}' expected");
        stmt->children.push_back(Statement());
      }
      Next();
      scopes_.pop_back();
      return stmt;
    }
    if (IsWord("if")) {
      Next();
      Expect("(", "'(' expected after 'if'");
      stmt->kind = Stmt::kIf;
      stmt->expr = Condition(Expression(), line);
      Expect(")", "')' expected after the condition");
      // children[0] is the branch taken and children[1], if present, the else branch. An inner if
      // reads its own else before returning, so in "if (a) if (b) x; else y;" the else belongs to
      // the second if.
      stmt->children.push_back(Scoped());
      if (IsWord("else")) {
        Next();
        stmt->children.push_back(Scoped());
      }
      return stmt;
    }
    if (IsWord("while")) {
      Next();
      Expect("(", "'(' expected after 'while'");
      stmt->kind = Stmt::kLoop;
      stmt->expr = Condition(Expression(), line);
      Expect(")", "')' expected after the condition");
      stmt->children.push_back(LoopBody());
      return stmt;
    }
    if (IsWord("do")) {
      Next();
      stmt->kind = Stmt::kLoop;
      stmt->test_first = false;
      // The body's scope is closed again before the condition is read, so the condition of a do
      // loop cannot see variables declared in the body.
      stmt->children.push_back(LoopBody());
      if (!IsWord("while")) Syntax("'while' expected after the body of 'do'");
      Next();
      Expect("(", "'(' expected after 'while'");
      stmt->expr = Condition(Expression(), Peek().line);
      Expect(")", "')' expected after the condition");
      Expect(";", "';' expected after 'do ... while (...)'");
      return stmt;
    }
    if (IsWord("for")) return For();
    if (IsWord("break") || IsWord("continue")) {
      const bool is_break = Next().text == "break";
      // Reported without stopping: the statement itself is well formed and parsing can go on after
      // it.
      if (!loops_) Error(std::string("'") + (is_break ? "break" : "continue") + "' outside a loop", line);
      stmt->kind = is_break ? Stmt::kBreak : Stmt::kContinue;
      Expect(";", "';' expected");
      return stmt;
    }
    if (IsWord("return")) {
      Next();
      stmt->kind = Stmt::kReturn;
      if (!IsPunct(";")) {
        // The value is parsed and dropped to bring the cursor to the semicolon, so that the
        // statements after it are still checked.
        Expression();
        Error("a shader returns no value", line);
      }
      Expect(";", "';' expected after 'return'");
      return stmt;
    }
    // A type word followed by "(" starts a constructor expression such as color(1), not a
    // declaration.
    if (IsTypeWord() && !IsPunct("(", 1)) return Declaration();
    stmt->expr = Expression();
    Expect(";", "';' expected after the expression, not " + Describe(Peek()));
    return stmt;
  }

  // A statement in a scope of its own (the branch of an if).
  StmtPtr Scoped() {
    // Even a single statement gets a scope, so the x in "if (a) int x = 1;" is not visible after
    // the if.
    scopes_.emplace_back();
    StmtPtr stmt = Statement();
    scopes_.pop_back();
    return stmt;
  }
  StmtPtr LoopBody() {
    // A counter instead of a flag: after an inner loop ends, the outer one still counts and break
    // stays allowed.
    ++loops_;
    StmtPtr body = Scoped();
    --loops_;
    return body;
  }

  StmtPtr For() {
    const int line = Next().line;
    Expect("(", "'(' expected after 'for'");
    // This scope covers the loop's start, condition, step and body, and ends with the loop. The
    // body adds another of its own, so it may declare a second i without a clash.
    scopes_.emplace_back();
    auto outer = std::make_unique<Stmt>();
    outer->kind = Stmt::kBlock;
    // Declaration reads its own semicolon, an empty start is just the semicolon, and an expression
    // needs it read separately. All three leave the cursor at the condition.
    if (IsTypeWord()) outer->children.push_back(Declaration());
    else if (!Accept(";")) {
      auto init = std::make_unique<Stmt>();
      init->expr = Expression();
      outer->children.push_back(std::move(init));
      Expect(";", "';' expected after the loop's start");
    }
    auto loop = std::make_unique<Stmt>();
    loop->kind = Stmt::kLoop;
    // A missing condition leaves loop->expr null, and a missing step does the same for loop->step.
    if (!IsPunct(";")) loop->expr = Condition(Expression(), line);
    Expect(";", "';' expected after the loop's condition");
    // The step is kept beside the body; as the body's last statement it would be skipped by
    // continue.
    if (!IsPunct(")")) loop->step = Expression();
    Expect(")", "')' expected after the loop's step");
    loop->children.push_back(LoopBody());
    scopes_.pop_back();
    outer->children.push_back(std::move(loop));
    return outer;
  }

  // TYPE NAME [= VALUE], NAME [= VALUE] ... ;  each name set (to its value or zero) where
  // the declaration runs.
  StmtPtr Declaration() {
    const int type_line = Peek().line;
    const Type type = ReadType("");
    if (type == Type::kVoid) Syntax("a variable cannot be void", type_line);
    // The block groups the assignments of "int a = 1, b = 2;" into one statement. No scope is
    // opened for it, so the names stay visible to the statements that follow.
    auto block = std::make_unique<Stmt>();
    block->kind = Stmt::kBlock;
    for (;;) {
      const Token& name = Next();
      if (name.kind != Token::kName) Syntax("variable name expected, not " + Describe(name), name.line);
      if (IsPunct("[")) Syntax("arrays are not supported ('" + name.text + "')");
      if (IsPunct("(")) Syntax("functions other than the shader are not supported ('" + name.text + "')");
      // The value is read before the name is declared, so in "int x = x;" the right-hand x is one
      // from an outer scope, or an error when there is none.
      ExprPtr value = Accept("=") ? Implicit(Assignment(), type, name.line, "assign") : Zero(type);
      const int slot = NewSlot(type);
      Declare(name.text, slot, name.line);
      auto stmt = std::make_unique<Stmt>();
      stmt->expr = Make(Expr::kAssign, type);
      stmt->expr->slot = slot;
      stmt->expr->args.push_back(std::move(value));
      block->children.push_back(std::move(stmt));
      if (Accept(";")) return block;
      if (!Accept(",")) Syntax("',' or ';' expected in the declaration, not " + Describe(Peek()));
    }
  }

  // ---- Expressions ----
  ExprPtr Expression() { return Assignment(); }

  // The left side is read as an ordinary expression and checked once an assignment operator
  // follows. The right side comes from Assignment again, which makes "a = b = 1" group from the
  // right.
  ExprPtr Assignment() {
    Depth depth(*this);
    ExprPtr left = Ternary();
    // The Op beside "=" is a filler that is not read, because a plain assignment skips Arithmetic.
    static constexpr std::pair<const char*, Op> kOps[] = {{"=", Op::kAdd}, {"+=", Op::kAdd}, {"-=", Op::kSub}, {"*=", Op::kMul}, {"/=", Op::kDiv}};
    for (const auto& [text, op] : kOps) {
      if (!IsPunct(text)) continue;
      const int line = Next().line;
      ExprPtr right = Assignment();
      if (Poisoned(left)) return left;
      const bool plain = text[0] == '=';
      // A target is a whole variable or one component of a variable, such as c or c.x. Something
      // like (a + b).x has no slot to write to.
      const bool whole = left->kind == Expr::kVar;
      const bool component = left->kind == Expr::kIndex && left->args[0]->kind == Expr::kVar;
      if (!whole && !component) {
        Error("the left side of '" + std::string(text) + "' cannot be assigned to", line);
        return left;
      }
      const Type target = left->type;
      // "x += y" is built as "x = x + y" and follows the same type rules: for an int i, "i += 1.5"
      // computes a float, which then cannot be assigned.
      if (!plain) right = Arithmetic(op, CopyTarget(*left), std::move(right), line, text);
      ExprPtr assign = Make(Expr::kAssign, target);
      assign->slot = whole ? left->slot : left->args[0]->slot;
      // args[0] is the value in the target's type; a component assignment adds its index as
      // args[1].
      assign->args.push_back(Implicit(std::move(right), target, line, "assign"));
      if (component) assign->args.push_back(std::move(left->args[1]));
      return assign;
    }
    return left;
  }

  // A second reading of an assignment's target (a variable, or one component of one).
  static ExprPtr CopyTarget(const Expr& target) {
    auto copy = Make(target.kind, target.type);
    copy->slot = target.slot;
    if (target.kind == Expr::kIndex) {
      copy->args.push_back(CopyTarget(*target.args[0]));
      copy->args.push_back(CopyIndex(*target.args[1]));
    }
    return copy;
  }
  // Copied field by field because the children are unique_ptrs. A field added to Expr has to be
  // copied here too, or compound assignments to a component would lose it.
  static ExprPtr CopyIndex(const Expr& index) {
    auto copy = std::make_unique<Expr>();
    copy->kind = index.kind;
    copy->type = index.type;
    copy->operand = index.operand;
    copy->op_code = index.op_code;
    copy->op = index.op;
    copy->slot = index.slot;
    copy->post = index.post;
    copy->constant = index.constant;
    for (const auto& arg : index.args) copy->args.push_back(CopyIndex(*arg));
    return copy;
  }

  ExprPtr Ternary() {
    ExprPtr cond = Binary(0);
    if (!IsPunct("?")) return cond;
    const int line = Next().line;
    ExprPtr yes = Assignment();
    Expect(":", "':' expected in '?:'");
    ExprPtr no = Assignment();
    cond = Condition(std::move(cond), line);
    Type type;
    // Strings convert to nothing else, so either both values are strings or it is an error. Other
    // types are widened to a common one: "a ? 1 : c" with a colour c gives a colour.
    if (yes->type == Type::kString || no->type == Type::kString) {
      if (yes->type != no->type) Error("the two values of '?:' are '" + std::string(TypeName(yes->type)) + "' and '" + TypeName(no->type) + "'", line);
      type = Type::kString;
    } else {
      type = Common(yes->type, no->type);
    }
    ExprPtr e = Make(Expr::kTernary, type);
    e->args.push_back(std::move(cond));
    e->args.push_back(type == Type::kString ? std::move(yes) : ConvertTo(std::move(yes), type));
    e->args.push_back(type == Type::kString ? std::move(no) : ConvertTo(std::move(no), type));
    return e;
  }

  // The first triple wins, so a point minus a vector stays a point. Without triples the result is
  // float if either side is, else int.
  static Type Common(Type a, Type b) {
    if (IsTriple(a)) return a;
    if (IsTriple(b)) return b;
    if (a == Type::kFloat || b == Type::kFloat) return Type::kFloat;
    return Type::kInt;
  }

  // Binary operators by precedence, loosest first.
  struct Level {
    std::initializer_list<std::pair<const char*, Op>> ops;
  };
  // Reads operands from the next tighter level and joins them in a loop, which groups from the
  // left: 8 - 3 - 2 is (8 - 3) - 2 = 3. In "1 + 2 * 3" the level of "+" gets 2 * 3 from below as
  // one finished operand. Past the last level come the unary operators.
  ExprPtr Binary(int level) {
    static const Level kLevels[] = {
        {{{"||", Op::kOr}}},
        {{{"&&", Op::kAnd}}},
        {{{"|", Op::kBitOr}}},
        {{{"^", Op::kBitXor}}},
        {{{"&", Op::kBitAnd}}},
        {{{"==", Op::kEq}, {"!=", Op::kNe}}},
        {{{"<", Op::kLt}, {"<=", Op::kLe}, {">", Op::kGt}, {">=", Op::kGe}}},
        {{{"+", Op::kAdd}, {"-", Op::kSub}}},
        {{{"*", Op::kMul}, {"/", Op::kDiv}, {"%", Op::kMod}}},
    };
    if (level == static_cast<int>(std::size(kLevels))) return Unary();
    ExprPtr left = Binary(level + 1);
    for (int count = 0;; ++count) {
      // A long chain of operators makes a deep tree: bounded, as the nesting is.
      if (count == kMaxChain) Syntax("the expression is too long");
      const std::pair<const char*, Op>* met = nullptr;
      for (const auto& op : kLevels[level].ops)
        if (IsPunct(op.first)) met = &op;
      if (!met) return left;
      const int line = Next().line;
      ExprPtr right = Binary(level + 1);
      left = Arithmetic(met->second, std::move(left), std::move(right), line, met->first);
    }
  }

  // `a op b` typed: both operands converted to one type.
  ExprPtr Arithmetic(Op op, ExprPtr a, ExprPtr b, int line, const char* text) {
    // Kept before the operands are moved away, since the messages and the typing below still need
    // them.
    const Type ta = a->type, tb = b->type;
    if (Poisoned(a) || Poisoned(b)) return Poison();
    const auto refuse = [&](const char* why) {
      Error(std::string("operator '") + text + "' cannot take '" + TypeName(ta) + "' and '" + TypeName(tb) + "'" + why, line);
      return Poison();
    };
    // Both sides keep their own number type, so an int and a float may be mixed here without a
    // conversion.
    if (op == Op::kAnd || op == Op::kOr) {
      if (!IsNumber(ta) || !IsNumber(tb)) return refuse("");
      ExprPtr e = Make(Expr::kLogical, Type::kInt);
      e->op_code = op;
      e->args.push_back(std::move(a));
      e->args.push_back(std::move(b));
      return e;
    }
    Type operand;
    Type result;
    if (ta == Type::kString || tb == Type::kString) {
      if (ta != tb || (op != Op::kEq && op != Op::kNe)) return refuse("");
      operand = Type::kString;
      result = Type::kInt;
    } else if (ta == Type::kVoid || tb == Type::kVoid) {
      return refuse("");
    } else {
      // The type computed in and the type given are kept apart: in 1 < 2.5 both operands become
      // float, but the result is an int.
      operand = Common(ta, tb);
      switch (op) {
        case Op::kAdd: case Op::kSub: case Op::kMul: case Op::kDiv: result = operand; break;
        case Op::kMod: case Op::kBitAnd: case Op::kBitOr: case Op::kBitXor:
          if (operand != Type::kInt) return refuse(" (it takes ints only)");
          result = Type::kInt;
          break;
        case Op::kEq: case Op::kNe: result = Type::kInt; break;
        default:
          // Triples have no order, so <, <=, > and >= refuse them, while == and != compare them
          // and give a single int.
          if (IsTriple(operand)) return refuse("");
          result = Type::kInt;
          break;
      }
    }
    ExprPtr e = Make(Expr::kBinary, result);
    e->op_code = op;
    e->operand = operand;
    e->args.push_back(operand == Type::kString ? std::move(a) : ConvertTo(std::move(a), operand));
    e->args.push_back(operand == Type::kString ? std::move(b) : ConvertTo(std::move(b), operand));
    return e;
  }

  ExprPtr Unary() {
    Depth depth(*this);
    const int line = Peek().line;
    if (Accept("+")) return Unary();
    if (Accept("-")) return Negate(Unary(), line);
    if (IsPunct("!") || IsPunct("~")) {
      const bool logical = Next().text == "!";
      ExprPtr operand = Unary();
      if (Poisoned(operand)) return operand;
      // "!" takes any number, "~" an int alone; triples and strings fit neither.
      if (logical ? !IsNumber(operand->type) : operand->type != Type::kInt) {
        Error(std::string("operator '") + (logical ? "!" : "~") + "' cannot take '" + TypeName(operand->type) + "'", line);
        return Poison();
      }
      ExprPtr e = Make(Expr::kUnary, Type::kInt);
      e->op_code = logical ? Op::kNot : Op::kBitNot;
      e->operand = operand->type;
      e->args.push_back(std::move(operand));
      return e;
    }
    if (IsPunct("++") || IsPunct("--")) {
      const bool up = Next().text == "++";
      return IncDec(Unary(), up, false, line);
    }
    // A cast: (TYPE) value.
    if (IsPunct("(") && IsTypeWord(1) && IsPunct(")", 2)) {
      Next();
      const Type to = ReadType("");
      Next();
      return Cast(Unary(), to, line);
    }
    return Postfix(Primary());
  }

  ExprPtr Negate(ExprPtr operand, int line) {
    if (Poisoned(operand)) return operand;
    if (!IsNumeric(operand->type)) {
      Error(std::string("operator '-' cannot take '") + TypeName(operand->type) + "'", line);
      return Poison();
    }
    ExprPtr e = Make(Expr::kUnary, operand->type);
    e->op_code = Op::kNeg;
    e->operand = operand->type;
    e->args.push_back(std::move(operand));
    return e;
  }

  ExprPtr IncDec(ExprPtr target, bool up, bool post, int line) {
    if (Poisoned(target)) return target;
    // Works on a whole variable of number type; c.x++ is refused because its target is a
    // component. On an error the target is returned unchanged, so the surrounding expression keeps
    // a type and no second error follows.
    if (target->kind != Expr::kVar || !IsNumber(target->type)) {
      Error(std::string("operator '") + (up ? "++" : "--") + "' needs an int or float variable", line);
      return target;
    }
    ExprPtr e = Make(Expr::kIncDec, target->type);
    e->slot = target->slot;
    e->op = up ? 1 : -1;
    e->post = post;
    return e;
  }

  // An explicit conversion: any number to any number or triple, a triple to another triple.
  ExprPtr Cast(ExprPtr value, Type to, int line) {
    const Type from = value->type;
    if (Poisoned(value)) return Zero(to);
    // The first test lets a string be cast to string. A triple cannot be cast to a float; a
    // component has to be picked instead.
    const bool fine = from == to || (IsNumber(from) && (IsNumber(to) || IsTriple(to))) || (IsTriple(from) && IsTriple(to));
    if (!fine) {
      Error(std::string("cannot convert '") + TypeName(from) + "' to '" + TypeName(to) + "'", line);
      return Zero(to);
    }
    return ConvertTo(std::move(value), to);
  }

  ExprPtr Postfix(ExprPtr e) {
    for (;;) {
      const int line = Peek().line;
      if (Accept("[")) {
        ExprPtr index = Expression();
        Expect("]", "']' expected");
        e = Component(std::move(e), std::move(index), line);
      } else if (Accept(".")) {
        const Token& name = Next();
        static const std::map<std::string, int> kNames = {{"x", 0}, {"y", 1}, {"z", 2}, {"r", 0}, {"g", 1}, {"b", 2}};
        const auto found = kNames.find(name.text);
        if (name.kind != Token::kName || found == kNames.end()) Syntax("a component (x, y, z, r, g or b) expected after '.'", name.line);
        // The names after the dot become constant indices, so c.y, c.g and c[1] build the same
        // tree.
        ExprPtr index = Make(Expr::kConst, Type::kInt);
        index->constant.i = found->second;
        e = Component(std::move(e), std::move(index), line);
      } else if (IsPunct("++") || IsPunct("--")) {
        const bool up = Next().text == "++";
        e = IncDec(std::move(e), up, true, line);
      } else {
        return e;
      }
    }
  }

  ExprPtr Component(ExprPtr base, ExprPtr index, int line) {
    if (Poisoned(base) || Poisoned(index)) return Poison();
    if (!IsTriple(base->type)) {
      Error(std::string("'") + TypeName(base->type) + "' has no components", line);
      return Poison();
    }
    if (index->type != Type::kInt) {
      Error(std::string("a component index must be an int, not '") + TypeName(index->type) + "'", line);
      return Poison();
    }
    // A plain constant can be checked here: c[3] is refused. An index that is any other
    // expression, as in c[i] or c[1 + 2], passes with whatever int it yields.
    if (index->kind == Expr::kConst && (index->constant.i < 0 || index->constant.i > 2)) {
      Error("component index " + std::to_string(index->constant.i) + " is out of range (0 to 2)", line);
      return Poison();
    }
    ExprPtr e = Make(Expr::kIndex, Type::kFloat);
    e->args.push_back(std::move(base));
    e->args.push_back(std::move(index));
    return e;
  }

  // Starts after the opening parenthesis and reads the closing one too.
  std::vector<ExprPtr> Arguments() {
    std::vector<ExprPtr> args;
    if (Accept(")")) return args;
    for (;;) {
      args.push_back(Assignment());
      if (Accept(")")) return args;
      if (!Accept(",")) Syntax("',' or ')' expected in the arguments, not " + Describe(Peek()));
    }
  }

  ExprPtr Primary() {
    const Token& t = Next();
    switch (t.kind) {
      case Token::kInt: {
        // strtoll reports overflow through errno and does not clear it, hence the reset. Base 0
        // reads 0x10 as 16 and 010 as 8. A number that is too large is reported and then held at
        // INT_MAX, so the compile can continue.
        errno = 0;
        const long long value = std::strtoll(t.text.c_str(), nullptr, 0);
        if (errno == ERANGE || value > INT_MAX) Error("the integer " + t.text + " is too large", t.line);
        ExprPtr e = Make(Expr::kConst, Type::kInt);
        e->constant.i = static_cast<int>(std::min<long long>(value, INT_MAX));
        return e;
      }
      case Token::kFloat: {
        ExprPtr e = Make(Expr::kConst, Type::kFloat);
        e->constant.f[0] = std::strtof(t.text.c_str(), nullptr);
        return e;
      }
      case Token::kString: {
        ExprPtr e = Make(Expr::kConst, Type::kString);
        e->constant.s = program_->Intern(t.text);
        return e;
      }
      case Token::kPunct:
        if (t.text == "(") {
          ExprPtr e = Expression();
          Expect(")", "')' expected, not " + Describe(Peek()));
          return e;
        }
        Syntax("an expression expected, not " + Describe(t), t.line);
      case Token::kEnd: Syntax("an expression expected, not the end of the source", t.line);
      case Token::kName: break;
    }
    Type type;
    if (TypeOf(t.text, type) && IsPunct("(")) {
      Next();
      return Construct(type, Arguments(), t.line);
    }
    if (UnsupportedTypes().count(t.text)) Syntax("unsupported type '" + t.text + "'", t.line);
    // A name before "(" is looked up as a function without regard to variables, so a variable
    // named length does not get in the way of length(...).
    if (IsPunct("(")) {
      Next();
      return Call(t.text, Arguments(), t.line);
    }
    const int slot = Lookup(t.text);
    // The globals are not in any scope yet while defaults are read, so they are recognised by
    // name; otherwise P would be reported as undeclared. Named constants such as M_PI pass this
    // test.
    if (default_of_ && (slot >= 0 || IsGlobalName(t.text))) {
      Error("the default value of '" + *default_of_ + "' must be a constant ('" + t.text + "' is not)", t.line);
      return Poison();
    }
    if (slot >= 0) {
      ExprPtr e = Make(Expr::kVar, program_->slots[static_cast<std::size_t>(slot)]);
      e->slot = slot;
      return e;
    }
    float constant = 0;
    // Tried after the scopes, so a variable named M_PI hides the constant.
    if (BuiltinConstant(t.text, constant)) {
      ExprPtr e = Make(Expr::kConst, Type::kFloat);
      e->constant.f[0] = constant;
      return e;
    }
    Error("'" + t.text + "' was not declared in this scope", t.line);
    return Poison();
  }

  static bool IsGlobalName(const std::string& name) {
    // Must list the same names as kGlobals in File.
    static const std::set<std::string> kNames{"P", "N", "Ng", "I", "u", "v", "time"};
    return kNames.count(name) != 0;
  }

  // TYPE(...): a number's conversion, or a triple of one or three numbers (after a space's
  // name: "rgb" for colours, "world" or "common" for points and vectors: the only ones here).
  ExprPtr Construct(Type type, std::vector<ExprPtr> args, int line) {
    if (std::any_of(args.begin(), args.end(), Poisoned)) return Zero(type);
    const std::string name = TypeName(type);
    if (!args.empty() && args[0]->type == Type::kString && IsTriple(type)) {
      const std::string space = args[0]->kind == Expr::kConst && args[0]->constant.s ? *args[0]->constant.s : "";
      const bool known = type == Type::kColor ? space == "rgb" : (space == "world" || space == "common");
      if (!known) Error("the space \"" + space + "\" of '" + name + "(...)' is not supported", line);
      // An accepted space needs no conversion, so its name is dropped: color("rgb", 1, 0, 0)
      // builds the same node as color(1, 0, 0).
      args.erase(args.begin());
    }
    std::string given;
    for (const auto& a : args) given += std::string(given.empty() ? "" : ", ") + TypeName(a->type);
    const auto refuse = [&]() {
      Error("no matching constructor '" + name + "(" + given + ")'", line);
      return Poison();
    };
    if (type == Type::kVoid || type == Type::kString) return refuse();
    if (!IsTriple(type)) {
      if (args.size() != 1 || !IsNumber(args[0]->type)) return refuse();
      return ConvertTo(std::move(args[0]), type);
    }
    // One number or triple is a conversion, as in color(0.5) or vector(P); three numbers build a
    // new triple below, each brought to float.
    if (args.size() == 1 && IsNumeric(args[0]->type)) return ConvertTo(std::move(args[0]), type);
    if (args.size() != 3 || !std::all_of(args.begin(), args.end(), [](const ExprPtr& a) { return IsNumber(a->type); }))
      return refuse();
    ExprPtr e = Make(Expr::kConstruct, type);
    for (auto& a : args) e->args.push_back(ConvertTo(std::move(a), Type::kFloat));
    return e;
  }

  ExprPtr Call(const std::string& name, std::vector<ExprPtr> args, int line) {
    if (std::any_of(args.begin(), args.end(), Poisoned)) return Poison();
    std::vector<Type> types;
    for (const auto& a : args) types.push_back(a->type);
    // Non-null for a string literal alone, because ResolveBuiltin has to read a noise's name while
    // compiling.
    const std::string* first = !args.empty() && args[0]->kind == Expr::kConst && args[0]->type == Type::kString ? args[0]->constant.s : nullptr;
    BuiltinCall call;
    std::string error;
    // The tree is typed from the inside out, so what the call's reader wants is not known yet and
    // kVoid is passed. Implicit changes a noise's type later, when it is assigned to a triple.
    if (!ResolveBuiltin(name, types, first, Type::kVoid, call, error)) {
      Error(error, line);
      return Poison();
    }
    // Repeats the removal made in ResolveBuiltin, so that args[i] and call.args[i] below belong
    // together.
    if (call.drop_first) args.erase(args.begin());
    ExprPtr e = Make(Expr::kCall, call.result);
    e->op = call.id;
    for (std::size_t i = 0; i < args.size(); ++i) e->args.push_back(ConvertTo(std::move(args[i]), call.args[i]));
    return e;
  }

  Tokens lexed_;
  std::size_t pos_ = 0;
  std::unique_ptr<Program> program_;
  std::vector<std::string> errors_;
  // Maps names to slots, innermost scope at the back. Leaving a scope forgets the names; their
  // slots remain in the program.
  std::vector<std::map<std::string, int>> scopes_;
  // The name of the parameter whose default value is being read, else null.
  const std::string* default_of_ = nullptr;
  int depth_ = 0;
  int loops_ = 0;
};

}  // namespace

Shader::Shader(std::unique_ptr<Program> program) : program_(std::move(program)) {}
Shader::~Shader() = default;
const std::string& Shader::name() const { return program_->name; }
const std::vector<Param>& Shader::params() const { return program_->params; }

// Results are kept for failed sources too, so compiling the same faulty text again returns the
// stored errors.
CompileResult Compile(const std::string& source) {
  // Compiled shaders by source text.
  static std::mutex mutex;
  static std::map<std::string, CompileResult> compiled;
  {
    std::lock_guard lock(mutex);
    if (const auto found = compiled.find(source); found != compiled.end()) return found->second;
  }
  // Runs without the lock, so a long compile does not hold up other threads. Two threads may then
  // compile the same source at once; emplace keeps the first result, and both callers get a copy
  // of that one.
  CompileResult result = Compiler(source).Run();
  std::lock_guard lock(mutex);
  // Many sources (a user typing code, one compile per key) do not pile up: the shaders in
  // use are held by their users.
  constexpr std::size_t kKept = 512;
  if (compiled.size() >= kKept) compiled.clear();
  // The copy returned is made before the lock is released, so another thread cannot clear the map
  // while it is being read.
  return compiled.emplace(source, std::move(result)).first->second;
}

}  // namespace ox::osl
