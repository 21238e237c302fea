// Types, expressions with exact constant folding, and calls.

#include <cctype>
#include <optional>
#include <set>

#include "fork/drovik/internal/shader/state.hpp"
#include "internal/core/format.hpp"

namespace drovik::shader {

namespace {

// Accepts "__t" followed by one or more decimal digits and nothing else. "__t0" and "__t12" pass,
// while "__t" is too short and "__t1a" stops at the letter. parseExpr relies on the digits-only
// tail when it converts it to a number.
bool isTextureName(const std::string& s) {
    if (s.size() < 4 || s.compare(0, 3, "__t") != 0) return false;
    for (size_t i = 3; i < s.size(); ++i) {
        // std::isdigit is undefined for negative values other than EOF, and a plain char can be
        // negative for non-ASCII bytes, hence the cast.
        if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
    }
    return true;
}

// Exact, case-sensitive lookup of a type's spelling. The bool separates a hit from a miss. A miss
// also carries BasicType::None, so a caller that reads only the first half must already know that
// the name is a type.
std::pair<BasicType, bool> typeName(const std::string& n) {
    static const std::pair<const char*, BasicType> names[] = {
        {"bool", BasicType::Bool},   {"int", BasicType::Int},     {"float", BasicType::Float},
        {"vec2", BasicType::Vec2},   {"vec3", BasicType::Vec3},   {"vec4", BasicType::Vec4},
        {"ivec2", BasicType::IVec2}, {"ivec3", BasicType::IVec3}, {"ivec4", BasicType::IVec4},
        {"mat2", BasicType::Mat2},   {"mat3", BasicType::Mat3},   {"mat4", BasicType::Mat4}};
    for (auto& [s, t] : names) {
        if (n == s) return {t, true};
    }
    return {BasicType::None, false};
}

// Checks the letters twice: IsValidSwizzling judges the string on its own, then the switch rejects
// components that the operand is too short to have. On a vec2, "xy" passes and "xz" fails because
// of the z. A vec3 loses only the fourth component in each naming set: w, a and q. Types that are
// not vectors end in the default case and cannot be swizzled.
bool isValidSwizzlingFor(const std::string& s, const Type& t) {
    if (!IsValidSwizzling(s)) return false;
    switch (t.Main) {
    case BasicType::Vec2:
    case BasicType::IVec2: return s.find_first_of("zwbapq") == std::string::npos;
    case BasicType::Vec3:
    case BasicType::IVec3: return s.find_first_of("waq") == std::string::npos;
    case BasicType::Vec4:
    case BasicType::IVec4: return true;
    default: return false;
    }
}

// Maps an operator's spelling to the constant evaluator's operation. Whatever matches no test
// becomes Geq, so the token must have been accepted by OpFromToken first, as the Binary case does.
// intDiv matters only for "/": 7 / 2 with two integer constants takes QuoInt, while 7.0 / 2 takes
// Quo.
ConstOp constOpFor(const std::string& tok, bool intDiv) {
    if (tok == "+") return ConstOp::Add;
    if (tok == "-") return ConstOp::Sub;
    if (tok == "*") return ConstOp::Mul;
    if (tok == "/") return intDiv ? ConstOp::QuoInt : ConstOp::Quo;
    if (tok == "%") return ConstOp::Rem;
    if (tok == "&") return ConstOp::And;
    if (tok == "|") return ConstOp::Or;
    if (tok == "^") return ConstOp::Xor;
    if (tok == "&&") return ConstOp::LogicalAnd;
    if (tok == "||") return ConstOp::LogicalOr;
    if (tok == "<<") return ConstOp::Shl;
    if (tok == ">>") return ConstOp::Shr;
    if (tok == "==") return ConstOp::Eql;
    if (tok == "!=") return ConstOp::Neq;
    if (tok == "<") return ConstOp::Lss;
    if (tok == "<=") return ConstOp::Leq;
    if (tok == ">") return ConstOp::Gtr;
    return ConstOp::Geq;
}

// Reads a type off a constant's kind. An unknown constant keeps the fallback, so an operand that
// is not constant retains its declared type.
Type kindType(const Constant& c, const Type& fallback) {
    switch (c.Kind()) {
    case ConstKind::Bool: return MakeType(BasicType::Bool);
    case ConstKind::Int: return MakeType(BasicType::Int);
    case ConstKind::Float: return MakeType(BasicType::Float);
    default: return fallback;
    }
}

std::string joinTypes(const std::vector<Type>& ts) {
    std::string s;
    for (size_t i = 0; i < ts.size(); ++i) s += (i ? ", " : "") + ts[i].String();
    return s;
}

// A known constant passes on its value as well as its type, which is how the untyped literal in
// vec2(1) counts as a float. An expression that is not constant has to be of type float already,
// so an int variable in the same place is refused.
bool isFloatArg(const Type& t, const Expr& e) {
    if (e.Const.IsKnown()) return t.Main == BasicType::Float || canTruncateToFloat(e.Const);
    return t.Main == BasicType::Float;
}

// The integer counterpart of isFloatArg: constants are judged by whether their value fits an
// integer, everything else by its type alone.
bool isIntArg(const Type& t, const Expr& e) {
    if (e.Const.IsKnown()) return t.Main == BasicType::Int || canTruncateToInteger(e.Const);
    return t.Main == BasicType::Int;
}

bool floatLike(const Type& t) { return t.Main == BasicType::Float || t.IsFloatVector(); }
bool numberLike(const Type& t) { return floatLike(t) || t.Main == BasicType::Int || t.IsIntVector(); }

// Argument shapes of the constructors: "F" float scalar, "I" int scalar,
// otherwise type names with "|" between alternatives.
using Shape = std::vector<std::string>;

// Tests one argument against one word of a Shape. The scalar classes go through the constant-aware
// checks, while the named types need an exact type match, so an untyped literal never stands in
// for a vector through its value.
bool matchArg(const std::string& cls, const Type& t, const Expr& e) {
    if (cls == "F") return isFloatArg(t, e);
    if (cls == "I") return isIntArg(t, e);
    size_t start = 0;
    // Walks the alternatives between bars. For "vec2|ivec2" the first round finds the bar at 4 and
    // tries "vec2", then start becomes 5 and the second round tries "ivec2"; with no further bar
    // the loop ends.
    while (start <= cls.size()) {
        size_t bar = cls.find('|', start);
        std::string one = cls.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
        // The hit flag of typeName is dropped here, so each word in the rule table has to be a
        // spelling typeName knows. A misspelled one would turn into BasicType::None instead of
        // raising an error.
        if (MakeType(typeName(one).first).Equal(t)) return true;
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    return false;
}

// A constructor's accepted argument shapes and its two error texts.
struct ctorRule {
    std::string_view name;
    std::string_view countText;
    std::string_view argsText;
    std::vector<Shape> shapes;
};

// The table is built on first use and lives until the program ends, so the returned reference and
// the pointers that checkCtor takes into it stay valid.
const std::vector<ctorRule>& ctorRules() {
    // The length of a Shape is the argument count it accepts. Shape(4, "F") uses the
    // count-and-value constructor of std::vector and so means four scalars in a row, as mat2
    // needs. Each argsText is a format string with exactly one %s, filled with the joined argument
    // types.
    static const std::vector<ctorRule> rules = {
        {"vec2", "invalid number of arguments for vec2", "invalid arguments for vec2: (%s)",
         {{"F"}, {"vec2|ivec2"}, {"F", "F"}}},
        {"vec3", "invalid number of arguments for vec3", "invalid arguments for vec3: (%s)",
         {{"F"}, {"vec3|ivec3"}, {"F", "vec2"}, {"vec2", "F"}, {"F", "F", "F"}}},
        {"vec4", "invalid number of arguments for vec4", "invalid arguments for vec4: (%s)",
         {{"F"}, {"vec4|ivec4"}, {"F", "vec3"}, {"vec2", "vec2"}, {"vec3", "F"}, {"F", "F", "vec2"},
          {"F", "vec2", "F"}, {"vec2", "F", "F"}, {"F", "F", "F", "F"}}},
        {"ivec2", "invalid number of arguments for ivec2", "invalid arguments for ivec2: (%s)",
         {{"I"}, {"vec2|ivec2"}, {"I", "I"}}},
        {"ivec3", "invalid number of arguments for ivec3", "invalid arguments for ivec3: (%s)",
         {{"I"}, {"vec3|ivec3"}, {"I", "ivec2"}, {"ivec2", "I"}, {"I", "I", "I"}}},
        {"ivec4", "invalid number of arguments for ivec4", "invalid arguments for ivec4: (%s)",
         {{"I"}, {"vec4|ivec4"}, {"I", "ivec3"}, {"ivec2", "ivec2"}, {"ivec3", "I"}, {"I", "I", "ivec2"},
          {"I", "ivec2", "I"}, {"ivec2", "I", "I"}, {"I", "I", "I", "I"}}},
        {"mat2", "invalid number of arguments for mat2", "invalid arguments for mat2: (%s)",
         {{"F"}, {"mat2"}, {"vec2", "vec2"}, Shape(4, "F")}},
        {"mat3", "invalid number of arguments for mat3", "invalid arguments for mat3: (%s)",
         {{"F"}, {"mat3"}, {"vec3", "vec3", "vec3"}, Shape(9, "F")}},
        {"mat4", "invalid number of arguments for mat4", "invalid arguments for mat4: (%s)",
         {{"F"}, {"mat4"}, {"vec4", "vec4", "vec4", "vec4"}, Shape(16, "F")}},
    };
    return rules;
}

// Returns no value when the arguments are acceptable and the error text otherwise. It only judges:
// constants are left as they are, and parseBuiltinCall converts them afterwards where needed. args
// and ts run in parallel, entry i of one describing entry i of the other, which is why their sizes
// are compared before anything is indexed.
std::optional<std::string> checkCtor(const std::string& name, const std::vector<Expr>& args,
                                     const std::vector<Type>& ts) {
    if (args.size() != ts.size()) {
        return hw::Sprintf("the number of arguments and types doesn't match: %d vs %d", static_cast<int>(args.size()),
                           static_cast<int>(ts.size()));
    }
    const int n = static_cast<int>(args.size());
    if (name == "bool") {
        if (n != 1) return hw::Sprintf("number of bool's arguments must be 1 but %d", n);
        // An untyped constant has no Bool in its type, so its kind is consulted as well.
        if (ts[0].Main == BasicType::Bool || args[0].Const.Kind() == ConstKind::Bool) return std::nullopt;
        return hw::Sprintf("invalid arguments for bool: (%s)", joinTypes(ts));
    }
    if (name == "int" || name == "float") {
        const bool toInt = name == "int";
        if (n != 1) {
            return hw::Sprintf(toInt ? "number of int's arguments must be 1 but %d"
                                     : "number of float's arguments must be 1 but %d",
                               n);
        }
        bool ok;
        // A constant is accepted by value, since its type may still be unset. Anything else must
        // be a scalar int or float, so a bool or vector variable cannot be converted this way.
        if (args[0].Const.IsKnown()) {
            ok = toInt ? canTruncateToInteger(args[0].Const) : canTruncateToFloat(args[0].Const);
        } else {
            ok = ts[0].Main == BasicType::Int || ts[0].Main == BasicType::Float;
        }
        if (ok) return std::nullopt;
        return hw::Sprintf(toInt ? "invalid arguments for int: (%s)" : "invalid arguments for float: (%s)",
                           joinTypes(ts));
    }
    // Constructor names must be unique in the table, because the search does not stop at the first
    // hit and a later duplicate would win.
    const ctorRule* rule = nullptr;
    for (const auto& r : ctorRules())
        if (r.name == name) rule = &r;
    if (rule == nullptr) return hw::Sprintf("invalid number of arguments for %s", name);
    // Remembers whether some shape had the right length, which decides between the two error
    // texts. vec3 with four arguments matches no length and gets the count text. vec3(vec2, vec2)
    // matches the length of two shapes but neither content, so it gets "invalid arguments for
    // vec3: (vec2, vec2)".
    bool countOk = false;
    for (const auto& sh : rule->shapes) {
        if (static_cast<int>(sh.size()) != n) continue;
        countOk = true;
        bool all = true;
        // The loop condition includes the running result, so matching a shape stops at its first
        // unsuitable argument.
        for (int i = 0; i < n && all; ++i) all = matchArg(sh[i], ts[i], args[i]);
        if (all) return std::nullopt;
    }
    if (!countOk) return std::string(rule->countText);
    return hw::Sprintf(rule->argsText, joinTypes(ts));
}

// The constant kind a list of arguments settles on, and whether all are constant.
std::pair<ConstKind, bool> resolveConstKind(const std::vector<Expr>& args, const std::vector<Type>& ts) {
    bool allConst = true;
    for (const auto& a : args) allConst = allConst && a.Const.IsKnown();
    if (!allConst) {
        // With a non-constant argument present, the first argument that has a type decides. For
        // clamp(x, 0, 1) with an int x that is Int. For a vec3 first argument it is Unknown, since
        // a vector is not a scalar kind. Untyped literals are passed over.
        for (const auto& t : ts) {
            if (t.Main == BasicType::None) continue;
            if (t.Main == BasicType::Float) return {ConstKind::Float, false};
            if (t.Main == BasicType::Int) return {ConstKind::Int, false};
            return {ConstKind::Unknown, false};
        }
    }
    // Typed constants take precedence over untyped ones and must agree with each other: an int
    // constant next to a float constant gives Unknown, in either order.
    ConstKind seen = ConstKind::Unknown;
    for (const auto& t : ts) {
        if (t.Main == BasicType::Int) {
            if (seen == ConstKind::Float) return {ConstKind::Unknown, true};
            seen = ConstKind::Int;
        } else if (t.Main == BasicType::Float) {
            if (seen == ConstKind::Int) return {ConstKind::Unknown, true};
            seen = ConstKind::Float;
        }
    }
    if (seen != ConstKind::Unknown) return {seen, true};
    // When no type settled the question, one float literal makes the whole list float. min(1, 2.5)
    // resolves to Float, while min(1, 2) falls through to Int.
    for (const auto& a : args) {
        if (a.Const.Kind() == ConstKind::Float) return {ConstKind::Float, true};
    }
    return {ConstKind::Int, true};
}

}  // namespace

// Turns a type node into a Type, reporting errors through addError and returning false. out is
// reset first, so after a failure the caller finds an empty type and not a stale one. An array
// written with an ellipsis is returned with length -1, which the Composite case replaces by the
// number of listed values.
bool compileState::parseType(block& b, const std::string& funcName, const ast::Node& n, Type& out) {
    out = Type{};
    switch (n.Kind) {
    case ast::NodeKind::Ident: {
        auto [t, ok] = typeName(n.Text);
        if (!ok) {
            addError(n.P, hw::Sprintf("unexpected type: %s", n.Text));
            return false;
        }
        out = MakeType(t);
        return true;
    }
    case ast::NodeKind::ArrayType: {
        int length = 0;
        if (!n.Y) {
            addError(n.P, "array length must be specified");
            return false;
        }
        if (n.Y->Kind == ast::NodeKind::Ellipsis) {
            length = -1;
        } else {
            // The length may be any expression that folds to a constant, including named constants
            // and arithmetic on them. Parsing it with markUsed set counts the names in it as used.
            ExprResult r = parseExpr(b, funcName, *n.Y, true);
            if (!r.ok) return false;
            if (r.exprs.size() != 1) {
                addError(n.P, "invalid length of array");
                return false;
            }
            if (r.exprs[0].Type != ExprType::ExprConstant) {
                addError(n.P, "length of array must be a constant number");
                return false;
            }
            const Constant& c = r.exprs[0].Const;
            // Kind and range are both tested: the constant must be an integer and must also fit in
            // 64 bits exactly. Only then do the range checks below compare a meaningful value.
            auto [v, exact] = c.Int64Val();
            if (c.Kind() != ConstKind::Int || !exact) {
                addError(n.P, "length of array must be an integer");
                return false;
            }
            // Zero passes this test, so an empty array type is allowed.
            if (v < 0) {
                addError(n.P, hw::Sprintf("invalid length array %d", v));
                return false;
            }
            // Every element becomes lines of generated code and words of
            // uniform data: far beyond what a device accepts is refused here.
            constexpr std::int64_t kMaxArrayLength = 4096;
            // The limit itself is still accepted: 4096 passes and 4097 is refused. The bound also
            // guarantees that the narrowing to int below keeps the value.
            if (v > kMaxArrayLength) {
                addError(n.P, hw::Sprintf("array length %d exceeds the limit of %d", v, kMaxArrayLength));
                return false;
            }
            length = static_cast<int>(v);
        }
        Type elem;
        // The element type is parsed recursively, so any error inside it has already been reported
        // and only the failure is handed on. Nested arrays parse successfully and are then turned
        // away by the check on the result.
        if (!parseType(b, funcName, *n.X, elem)) return false;
        if (elem.Main == BasicType::Array) {
            addError(n.P, "array of array is forbidden");
            return false;
        }
        out = MakeArray(elem, length);
        return true;
    }
    case ast::NodeKind::StructType: addError(n.P, "struct is not implemented"); return false;
    default: addError(n.P, hw::Sprintf("unepxected type: %s", ast::NodeDump(&n))); return false;
    }
}

// Translates one expression node into values, their types and the statements that must run before
// those values are read. Callers have to keep the order of those statements when they combine
// results. A function name comes back with a value but no type, which is how operators recognise
// that it cannot be an operand. Number literals carry an empty Type and take their type from the
// context. markUsed is passed to the local lookup and is false when a name is not being read.
ExprResult compileState::parseExpr(block& b, const std::string& funcName, const ast::Node& n, bool markUsed) {
    ExprResult res;
    switch (n.Kind) {
    case ast::NodeKind::Ident: {
        const std::string& name = n.Text;
        // The blank name is legal only where nothing is read, so it yields an empty expression and
        // type when markUsed is false and an error otherwise.
        if (name == "_") {
            if (markUsed) {
                addError(n.P, "cannot use _ as value");
                return failed();
            }
            res.exprs.push_back(Expr{});
            res.types.push_back(Type{});
            res.ok = true;
            return res;
        }
        int idx = 0;
        Type t;
        // The order of the lookups from here on is the shadowing rule: locals, constants,
        // functions, uniforms, builtins, texture names, then true and false. A local called sin
        // therefore hides the builtin of that name within its scope.
        if (b.findLocalVariable(name, markUsed, idx, t)) {
            res.exprs.push_back(localExpr(idx));
            res.types.push_back(t);
            res.ok = true;
            return res;
        }
        if (const constant* c = b.findConstant(name)) {
            res.exprs.push_back(constExpr(c->value));
            res.types.push_back(c->typ);
            res.ok = true;
            return res;
        }
        // The stored index is the position in funcs, which parseCall uses to reach the signature.
        // No type is pushed, marking the result as a callee and not a value.
        for (size_t i = 0; i < funcs.size(); ++i) {
            if (funcs[i].name == name) {
                Expr e;
                e.Type = ExprType::ExprFunc;
                e.Index = static_cast<int>(i);
                res.exprs.push_back(e);
                res.ok = true;
                return res;
            }
        }
        // UniformNames and Uniforms are parallel lists, so one index serves for both the name and
        // the type.
        for (size_t i = 0; i < ir->UniformNames.size(); ++i) {
            if (ir->UniformNames[i] == name) {
                Expr e;
                e.Type = ExprType::ExprUniform;
                e.Index = static_cast<int>(i);
                res.exprs.push_back(e);
                res.types.push_back(ir->Uniforms[i]);
                res.ok = true;
                return res;
            }
        }
        if (auto [bf, ok] = ParseBuiltinFunc(name); ok) {
            Expr e;
            e.Type = ExprType::ExprBuiltin;
            e.BuiltinFunc = bf;
            res.exprs.push_back(e);
            res.ok = true;
            return res;
        }
        if (isTextureName(name)) {
            Expr e;
            e.Type = ExprType::ExprTexture;
            // Tails of more than nine digits are replaced by 999999999, because std::stoi throws
            // when the number does not fit an int. "__t12" gives 12, and a ten-digit tail gives
            // 999999999 even if it starts with zeros.
            e.Index = std::stoi(name.substr(3).size() > 9 ? std::string("999999999") : name.substr(3));
            res.exprs.push_back(e);
            res.types.push_back(MakeType(BasicType::Texture));
            res.ok = true;
            return res;
        }
        if (name == "true" || name == "false") {
            res.exprs.push_back(constExpr(Constant::MakeBool(name == "true")));
            res.types.push_back(MakeType(BasicType::Bool));
            res.ok = true;
            return res;
        }
        addError(n.P, hw::Sprintf("unexpected identifier: %s", name));
        return failed();
    }
    case ast::NodeKind::BasicLit: {
        if (n.Lit != ast::LitKind::Int && n.Lit != ast::LitKind::Float) {
            addError(n.P, hw::Sprintf("literal not implemented: %s", ast::NodeDump(&n)));
            return failed();
        }
        Constant c = Constant::MakeFromLiteral(n.Text, n.Lit == ast::LitKind::Float);
        if (!c.IsKnown()) {
            addError(n.P, hw::Sprintf("invalid number literal: %s", n.Text));
            return failed();
        }
        res.exprs.push_back(constExpr(c));
        // The empty type marks the literal as untyped. That lets the same 1 serve as an int in one
        // place and a float in another; a named constant brings its own type instead.
        res.types.push_back(Type{});
        res.ok = true;
        return res;
    }
    case ast::NodeKind::Paren: return parseExpr(b, funcName, *n.X, markUsed);
    case ast::NodeKind::Selector: {
        // Selecting a component marks the operand as used whatever the caller asked for, unlike
        // parentheses, which pass markUsed through.
        ExprResult x = parseExpr(b, funcName, *n.X, true);
        if (!x.ok) return failed();
        if (x.exprs.size() != 1) {
            addError(n.P, hw::Sprintf("multiple-value context is not available at a selector: %s",
                                      ast::ExprString(n.X.get())));
            return failed();
        }
        // A function name has no type entry, so the size test must come before types[0] is read.
        if (x.types.size() != 1 || !isValidSwizzlingFor(n.Text, x.types[0])) {
            addError(n.P, hw::Sprintf("unexpected swizzling: %s", n.Text));
            return failed();
        }
        bool isInt = x.types[0].IsIntVector();
        static const BasicType fl[] = {BasicType::Float, BasicType::Vec2, BasicType::Vec3, BasicType::Vec4};
        static const BasicType in[] = {BasicType::Int, BasicType::IVec2, BasicType::IVec3, BasicType::IVec4};
        // The swizzle's length selects the result: "x" reads entry 0 and gives a scalar, "xyz"
        // reads entry 2 and gives a three-component vector. The tables must stay in order of
        // length, and the index stays within them only because the swizzle was validated above.
        Type t = MakeType((isInt ? in : fl)[n.Text.size() - 1]);
        Expr sw;
        sw.Type = ExprType::ExprSwizzle;
        sw.Swizzling = n.Text;
        Expr e;
        e.Type = ExprType::ExprSelector;
        e.Exprs = {x.exprs[0], sw};
        res.exprs.push_back(e);
        res.types.push_back(t);
        res.stmts = std::move(x.stmts);
        res.ok = true;
        return res;
    }
    case ast::NodeKind::Index: {
        // Any other number of indices leaves the switch and ends in the general "expression not
        // implemented" error.
        if (n.List.size() != 1) break;
        // The index is parsed before the indexed value and is always marked as used, since it is
        // read even when the element is being written. The value itself follows the caller's
        // markUsed.
        ExprResult i = parseExpr(b, funcName, *n.List[0], true);
        if (!i.ok) return failed();
        if (i.exprs.size() != 1) {
            addError(n.P, "multiple-value context is not available at an index expression");
            return failed();
        }
        const Constant ic = i.exprs[0].Const;
        if (ic.IsKnown() && !canTruncateToInteger(ic)) {
            addError(n.P, hw::Sprintf("constant %s truncated to integer", ic.String()));
            return failed();
        }
        ExprResult x = parseExpr(b, funcName, *n.X, markUsed);
        if (!x.ok) return failed();
        if (x.exprs.size() != 1) {
            addError(n.P, "multiple-value context is not available at an index expression");
            return failed();
        }
        if (x.types.empty()) {
            addError(n.P, "unexpected index expression");
            return failed();
        }
        const Type& xt = x.types[0];
        Type t;
        // Number of valid positions, used below to check constant indices. Indexing a matrix gives
        // a vector, so for mat3 both the element type and the bound are three wide.
        int length = -1;
        switch (xt.Main) {
        case BasicType::Vec2:
        case BasicType::Vec3:
        case BasicType::Vec4: t = MakeType(BasicType::Float), length = xt.VectorElementCount(); break;
        case BasicType::IVec2:
        case BasicType::IVec3:
        case BasicType::IVec4: t = MakeType(BasicType::Int), length = xt.VectorElementCount(); break;
        case BasicType::Mat2: t = MakeType(BasicType::Vec2), length = 2; break;
        case BasicType::Mat3: t = MakeType(BasicType::Vec3), length = 3; break;
        case BasicType::Mat4: t = MakeType(BasicType::Vec4), length = 4; break;
        case BasicType::Array: t = xt.Sub[0], length = xt.Length; break;
        default:
            addError(n.P, hw::Sprintf("index operator cannot be applied to the type %s", xt.String()));
            return failed();
        }
        // Only a constant index can be checked at this stage. On a vec3, 2 is accepted while 3 and
        // -1 are reported; an index computed at run time passes without a range check.
        if (ic.IsKnown()) {
            auto [v, exact] = ic.Int64Val();
            if (!exact) {
                addError(n.P, hw::Sprintf("constant %s cannot be used as an index", ic.String()));
                return failed();
            }
            if (v < 0 || v >= length) {
                addError(n.P, hw::Sprintf("index out of range: %d", v));
                return failed();
            }
        }
        Expr e;
        e.Type = ExprType::ExprIndex;
        e.Exprs = {x.exprs[0], i.exprs[0]};
        res.exprs.push_back(e);
        res.types.push_back(t);
        // Statements of the index go ahead of those of the indexed value, in the order in which
        // the two were parsed.
        res.stmts = std::move(i.stmts);
        for (auto& s : x.stmts) res.stmts.push_back(std::move(s));
        res.ok = true;
        return res;
    }
    case ast::NodeKind::Unary: {
        ExprResult x = parseExpr(b, funcName, *n.X, markUsed);
        if (!x.ok) return failed();
        if (x.exprs.size() != 1) {
            addError(n.P, hw::Sprintf("multiple-value context is not available at a unary operator: %s",
                                      ast::ExprString(n.X.get())));
            return failed();
        }
        if (x.types.empty()) {
            addError(n.P, hw::Sprintf("unexpected unary operator: %s", ast::ExprString(n.X.get())));
            return failed();
        }
        // Constants are folded at once, so no unary node is built for them. The operand's type is
        // kept, which leaves -1 as untyped as 1 and lets vec2(-1, 0) accept it as a float.
        if (x.exprs[0].Const.IsKnown()) {
            // Eql is not a unary operation and serves here as a marker for an unrecognised token.
            // The next step turns it into an unknown constant, so it shares the error path of an
            // operation that failed. The ^ operator is accepted for constants only; the branch for
            // run-time values has no counterpart.
            ConstOp op = n.Text == "+"   ? ConstOp::Add
                         : n.Text == "-" ? ConstOp::Sub
                         : n.Text == "!" ? ConstOp::Not
                         : n.Text == "^" ? ConstOp::Complement
                                         : ConstOp::Eql;
            Constant c = op == ConstOp::Eql ? Constant{} : UnaryOp(op, x.exprs[0].Const);
            if (!c.IsKnown()) {
                addError(n.P, hw::Sprintf("invalid constant operation: %s%s", n.Text, x.exprs[0].Const.String()));
                return failed();
            }
            res.exprs.push_back(constExpr(c));
            res.types.push_back(x.types[0]);
            res.stmts = std::move(x.stmts);
            res.ok = true;
            return res;
        }
        Op op;
        if (n.Text == "+") op = Op::OpAdd;
        else if (n.Text == "-") op = Op::OpSub;
        else if (n.Text == "!") op = Op::OpNot;
        else {
            addError(n.P, hw::Sprintf("unexpected operator: %s", n.Text));
            return failed();
        }
        Expr e;
        e.Type = ExprType::ExprUnary;
        e.Op = op;
        e.Exprs = {x.exprs[0]};
        res.exprs.push_back(e);
        res.types.push_back(x.types[0]);
        res.stmts = std::move(x.stmts);
        res.ok = true;
        return res;
    }
    // Works in stages that depend on each other: parse both sides, settle the operator, bring the
    // constants to a common kind, derive the types, and then either fold or build a node.
    case ast::NodeKind::Binary: {
        ExprResult x = parseExpr(b, funcName, *n.X, markUsed);
        if (!x.ok) return failed();
        if (x.exprs.size() != 1) {
            addError(n.P, hw::Sprintf("multiple-value context is not available at a binary operator: %s",
                                      ast::ExprString(n.X.get())));
            return failed();
        }
        if (x.types.empty()) {
            addError(n.P, hw::Sprintf("unexpected binary operator: %s", ast::ExprString(n.X.get())));
            return failed();
        }
        ExprResult y = parseExpr(b, funcName, *n.Y, markUsed);
        if (!y.ok) return failed();
        if (y.exprs.size() != 1) {
            addError(n.P, hw::Sprintf("multiple-value context is not available at a binary operator: %s",
                                      ast::ExprString(n.Y.get())));
            return failed();
        }
        if (y.types.empty()) {
            addError(n.P, hw::Sprintf("unexpected binary operator: %s", ast::ExprString(n.Y.get())));
            return failed();
        }
        // Copies, because the constants and types are rewritten below to the forms both sides
        // agree on.
        Expr lhs = x.exprs[0], rhs = y.exprs[0];
        Type lt = x.types[0], rt = y.types[0];
        // Decided from the constants as written, before the resolving step may change their kinds.
        // 7 / 2 is an integer division, while x / 2 with a variable x is not one here, as x has no
        // constant kind.
        const bool intDiv = n.Text == "/" && lhs.Const.Kind() == ConstKind::Int && rhs.Const.Kind() == ConstKind::Int;
        auto [op, opOk] = OpFromToken(intDiv ? "/=" : n.Text, lt, rt);
        if (!opOk) {
            addError(n.P, hw::Sprintf("unexpected operator: %s", n.Text));
            return failed();
        }
        // Captures the types by reference, so the message shows them as they stand at the time of
        // the call, including any type already taken from a constant's kind.
        auto mismatch = [&]() {
            addError(n.P, hw::Sprintf("types don't match: %s %s %s", lt.String(), n.Text, rt.String()));
            return failed();
        };
        if (lhs.Const.IsKnown() || rhs.Const.IsKnown() || lt.Main == BasicType::None || rt.Main == BasicType::None) {
            // A side with neither a type nor a constant value has nothing to resolve against, so
            // it is rejected before the resolver sees it.
            if ((lt.Main == BasicType::None && !lhs.Const.IsKnown()) ||
                (rt.Main == BasicType::None && !rhs.Const.IsKnown())) {
                return mismatch();
            }
            ResolvedConsts rc = ResolveUntypedConstsForBinaryOp(op, lhs.Const, rhs.Const, lt, rt);
            if (!rc.Ok) return mismatch();
            lhs.Const = rc.Lhs;
            rhs.Const = rc.Rhs;
        }
        // Once one side is typed, each constant takes its type from its resolved kind. If both
        // sides are untyped the types stay empty, so 1 + 2 remains an untyped constant that can
        // still become a float later. In that case the two kinds must agree.
        if (lt.Main != BasicType::None || rt.Main != BasicType::None) {
            if (lhs.Const.IsKnown()) lt = kindType(lhs.Const, lt);
            if (rhs.Const.IsKnown()) rt = kindType(rhs.Const, rt);
        } else if (lhs.Const.Kind() != rhs.Const.Kind()) {
            return mismatch();
        }
        auto [t, tok] = TypeFromBinaryOp(op, lt, lhs.Const, rt, rhs.Const);
        if (!tok) return mismatch();
        // Left statements before right ones keeps the calls hoisted out of the operands in source
        // order.
        res.stmts = std::move(x.stmts);
        for (auto& s : y.stmts) res.stmts.push_back(std::move(s));
        if (lhs.Const.IsKnown() && rhs.Const.IsKnown()) {
            Constant v;
            const std::string& o = n.Text;
            if (o == "<<" || o == ">>") {
                // The count must be an exact integer and not negative before it is cast to
                // unsigned; without the second test, -1 would wrap to an enormous shift.
                auto [cnt, exact] = rhs.Const.Int64Val();
                if (!exact) {
                    addError(n.P, hw::Sprintf("unexpected %s type for: %s", rhs.Const.String(), o));
                    return failed();
                }
                if (cnt < 0) {
                    addError(n.P, hw::Sprintf("invalid negative shift count: %s", rhs.Const.String()));
                    return failed();
                }
                v = Shift(lhs.Const, o == "<<" ? ConstOp::Shl : ConstOp::Shr, static_cast<std::uint64_t>(cnt));
            } else if (o == "==" || o == "!=" || o == "<" || o == "<=" || o == ">" || o == ">=") {
                // Comparisons give a bool constant. If Compare has no answer, v stays unknown and
                // the check below reports the operation as invalid.
                auto r = Compare(lhs.Const, constOpFor(o, false), rhs.Const);
                if (r) v = Constant::MakeBool(*r);
            } else {
                v = BinaryOp(lhs.Const, constOpFor(o, intDiv), rhs.Const);
            }
            if (!v.IsKnown()) {
                addError(n.P, hw::Sprintf("invalid constant operation: %s %s %s", lhs.Const.String(), o,
                                          rhs.Const.String()));
                return failed();
            }
            res.exprs.push_back(constExpr(v));
            res.types.push_back(t);
            res.ok = true;
            return res;
        }
        Expr e;
        e.Type = ExprType::ExprBinary;
        e.Op = op;
        e.Exprs = {lhs, rhs};
        res.exprs.push_back(e);
        res.types.push_back(t);
        res.ok = true;
        return res;
    }
    // An array literal becomes a fresh local variable plus one assignment per listed value, and
    // the expression's value is that local. [...]float{1, 2, 3} settles on length 3 and emits
    // three assignments.
    case ast::NodeKind::Composite: {
        Type t;
        if (!n.X || !parseType(b, funcName, *n.X, t)) return failed();
        if (t.Main != BasicType::Array) {
            addError(n.P, hw::Sprintf("invalid composite literal type %s", t.String()));
            return failed();
        }
        if (t.Length == -1) t.Length = static_cast<int>(n.List.size());
        // Fewer values than the length are allowed; the positions left over get no assignment
        // here.
        if (static_cast<int>(n.List.size()) > t.Length) {
            addError(n.P, hw::Sprintf("too many values in %s literal", t.String()));
            return failed();
        }
        // The index must be taken before the variable is added, since the count then equals the
        // new variable's position. It counts the enclosing blocks too, which is why the outer
        // total is subtracted again below to reach the entry in b.vars. With 5 outer variables and
        // 2 in this block, idx is 7 and the entry is vars[2].
        int idx = b.totalLocalVariableCount();
        b.vars.push_back({"", t, false});
        // Refers to the local copy of the type and not to the entry in b.vars, because parsing an
        // element may add variables and move that vector's storage.
        const Type& et = t.Sub[0];
        for (size_t k = 0; k < n.List.size(); ++k) {
            const ast::Node& el = *n.List[k];
            ExprResult r = parseExpr(b, funcName, el, markUsed);
            if (!r.ok) return failed();
            if (r.exprs.size() != 1) {
                addError(el.P, "multiple-value context is not available at a composite literal");
                return failed();
            }
            Expr v = r.exprs[0];
            // Constants are converted to the element type here, so that a 1 in a float array is
            // stored as a float constant. For element types other than bool, int and float no
            // constant fits, hence the error in the last branch.
            if (v.Const.IsKnown()) {
                if (et.Main == BasicType::Bool) {
                    if (v.Const.Kind() != ConstKind::Bool) {
                        addError(el.P, hw::Sprintf("cannot %s to type bool", v.Const.String()));
                        return failed();
                    }
                } else if (et.Main == BasicType::Int) {
                    if (!canTruncateToInteger(v.Const)) {
                        addError(el.P, hw::Sprintf("constant %s truncated to integer", v.Const.String()));
                        return failed();
                    }
                    v.Const = ToInt(v.Const);
                } else if (et.Main == BasicType::Float) {
                    if (!canTruncateToFloat(v.Const)) {
                        addError(el.P, hw::Sprintf("constant %s truncated to float", v.Const.String()));
                        return failed();
                    }
                    v.Const = ToFloat(v.Const);
                } else {
                    addError(el.P, hw::Sprintf("constant %s cannot be used for the array type %s", v.Const.String(),
                                               t.String()));
                    return failed();
                }
            }
            // Statements the element depends on come before its assignment, and the elements
            // follow each other in source order.
            for (auto& s : r.stmts) res.stmts.push_back(std::move(s));
            Expr target;
            target.Type = ExprType::ExprIndex;
            target.Exprs = {localExpr(idx), constExpr(Constant::MakeInt64(static_cast<std::int64_t>(k)))};
            Stmt st;
            st.Type = StmtType::StmtAssign;
            st.Exprs = {target, v};
            res.stmts.push_back(std::move(st));
        }
        // The literal's own type, with its length settled.
        b.vars[static_cast<size_t>(idx - (b.outer ? b.outer->totalLocalVariableCount() : 0))].typ = t;
        res.exprs.push_back(localExpr(idx));
        res.types.push_back(t);
        res.ok = true;
        return res;
    }
    case ast::NodeKind::Call: return parseCall(b, funcName, n, markUsed);
    default: break;
    }
    addError(n.P, hw::Sprintf("expression not implemented: %s", ast::NodeDump(&n)));
    return failed();
}

// Collects the arguments, resolves the callee, then either hands over to parseBuiltinCall or
// checks a user function against its signature. The emitted call lists the callee, the inputs and
// then one local per out-parameter. A function with two inputs and two outputs gives five entries.
ExprResult compileState::parseCall(block& b, const std::string& funcName, const ast::Node& n, bool markUsed) {
    std::vector<Expr> args;
    std::vector<Type> argts;
    std::vector<Stmt> stmts;
    const std::string calleeText = ast::ExprString(n.X.get());
    for (const auto& a : n.List) {
        ExprResult r = parseExpr(b, funcName, *a, markUsed);
        if (!r.ok) return failed();
        // A call with several results can supply the whole argument list, as in f(g()), but may
        // not be mixed with other arguments, as in f(g(), 1).
        if (r.exprs.size() >= 2 && n.List.size() >= 2) {
            addError(n.P, hw::Sprintf("single-value context and multiple-value context cannot be mixed: %s",
                                      calleeText));
            return failed();
        }
        for (const auto& e : r.exprs) {
            if (e.Type == ExprType::ExprFunc || e.Type == ExprType::ExprBuiltin) {
                addError(n.P, hw::Sprintf("function name cannot be an argument: %s", calleeText));
                return failed();
            }
        }
        for (size_t k = 0; k < r.exprs.size(); ++k) {
            args.push_back(r.exprs[k]);
            // Pads with an empty type so that args and argts stay the same length; the checks
            // below and in parseBuiltinCall index both with one counter.
            argts.push_back(k < r.types.size() ? r.types[k] : Type{});
        }
        for (auto& s : r.stmts) stmts.push_back(std::move(s));
    }
    // The callee is resolved after the arguments, so errors in the arguments are reported first.
    ExprResult c = parseExpr(b, funcName, *n.X, markUsed);
    if (!c.ok) return failed();
    if (c.exprs.size() != 1) {
        addError(n.P, hw::Sprintf("multiple-value context is not available at a callee: %s", calleeText));
        return failed();
    }
    for (auto& s : c.stmts) stmts.push_back(std::move(s));
    Expr callee = c.exprs[0];
    if (callee.Type == ExprType::ExprBuiltin) {
        return parseBuiltinCall(b, funcName, n, callee.BuiltinFunc, callee, std::move(args), std::move(argts),
                                std::move(stmts));
    }
    if (callee.Type != ExprType::ExprFunc) {
        addError(n.P, hw::Sprintf("function callee must be a function name but %s", calleeText));
        return failed();
    }
    const Func& f = funcs[static_cast<size_t>(callee.Index)].ir;
    // The count is taken after multiple results were spread out, so f(g()) with three results from
    // g counts as three arguments. Equal counts are also what makes indexing args by parameter
    // valid in the loop below.
    if (args.size() > f.InParams.size()) {
        addError(n.P, hw::Sprintf("too many arguments in call to %s", calleeText));
        return failed();
    }
    if (args.size() < f.InParams.size()) {
        addError(n.P, hw::Sprintf("not enough arguments in call to %s", calleeText));
        return failed();
    }
    for (size_t i = 0; i < f.InParams.size(); ++i) {
        const Type& pt = f.InParams[i];
        if (!canAssign(pt, argts[i], args[i].Const)) {
            addError(n.P, hw::Sprintf("cannot use type %s as type %s in argument", argts[i].String(), pt.String()));
            return failed();
        }
        // canAssign has accepted the constant, but it may still have the wrong kind: a literal 1
        // passed to a float parameter is stored as a float constant.
        if (args[i].Const.IsKnown()) {
            if (pt.Main == BasicType::Int) args[i].Const = ToInt(args[i].Const), argts[i] = pt;
            else if (pt.Main == BasicType::Float) args[i].Const = ToFloat(args[i].Const), argts[i] = pt;
        }
    }
    std::vector<Expr> outs;
    // Each out-parameter gets a new local, appended after the inputs. The same local is remembered
    // in outs and becomes one of the call's results.
    for (const auto& ot : f.OutParams) {
        int idx = b.totalLocalVariableCount();
        b.vars.push_back({"", ot, false});
        outs.push_back(localExpr(idx));
        args.push_back(localExpr(idx));
    }
    Expr call;
    call.Type = ExprType::ExprCall;
    call.Exprs.push_back(callee);
    for (auto& a : args) call.Exprs.push_back(a);
    ExprResult res;
    res.stmts = std::move(stmts);
    // A function with a return value is used directly as an expression and needs no hoisted
    // statement, so only the argument statements are carried along.
    if (f.Return.Main != BasicType::None) {
        if (!f.OutParams.empty()) {
            addError(n.P, hw::Sprintf("a function returning value cannot have out-params so far: %s", calleeText));
            return failed();
        }
        res.exprs.push_back(call);
        res.types.push_back(f.Return);
        res.ok = true;
        return res;
    }
    // Without a return value the call becomes a statement placed after those of its arguments. The
    // results are read from the locals it fills, so they are valid only once these statements have
    // run. A function with neither a return value nor outputs yields no values at all.
    Stmt st;
    st.Type = StmtType::StmtExpression;
    st.Exprs = {call};
    res.stmts.push_back(std::move(st));
    res.exprs = outs;
    res.types = f.OutParams;
    res.ok = true;
    return res;
}

// Checks a builtin by family. Each family tests the argument count first, so later indexing is in
// range, then converts constants, then compares types, and ends in the result helper. args and ts
// are private copies and are rewritten in place during that conversion.
ExprResult compileState::parseBuiltinCall(block&, const std::string& funcName, const ast::Node& n,
                                          const std::string& name, Expr callee, std::vector<Expr> args,
                                          std::vector<Type> ts, std::vector<Stmt> stmts) {
    const int count = static_cast<int>(args.size());
    const ast::Pos at = n.P;
    const Type floatT = MakeType(BasicType::Float), intT = MakeType(BasicType::Int);
    auto err = [&](const std::string& msg) {
        addError(at, msg);
        return failed();
    };
    // Builds the call from the arguments as they are at that moment, so it has to run after the
    // constant conversions. It moves stmts away, so it can be used once per call; every use is a
    // direct return.
    auto result = [&](Type t) {
        Expr call;
        call.Type = ExprType::ExprCall;
        call.Exprs.push_back(callee);
        for (auto& a : args) call.Exprs.push_back(a);
        ExprResult r;
        r.exprs.push_back(call);
        r.types.push_back(std::move(t));
        r.stmts = std::move(stmts);
        r.ok = true;
        return r;
    };
    // Converts untyped constants only. sin(1) works because the literal becomes a float, whereas a
    // constant declared as int keeps its type and is refused by the float check.
    auto toFloatArg = [&](size_t i) {
        if (ts[i].Main == BasicType::None && canTruncateToFloat(args[i].Const)) {
            args[i].Const = ToFloat(args[i].Const);
            ts[i] = floatT;
        }
    };
    const std::string floatLikeMsg = "cannot use %s as float, vec2, vec3, or vec4 value in argument to %s";

    // The answer comes from the array's type, so it folds to an int constant: 4 for a [4]float.
    // The argument's statements are kept, so calls inside it still run.
    if (name == "len" || name == "cap") {
        if (count != 1) return err(hw::Sprintf("number of %s's arguments must be 1 but %d", name, count));
        if (ts[0].Main != BasicType::Array) return err(hw::Sprintf("%s takes an array but %s", name, ts[0].String()));
        ExprResult r;
        r.exprs.push_back(constExpr(Constant::MakeInt64(ts[0].Length)));
        r.types.push_back(intT);
        r.stmts = std::move(stmts);
        r.ok = true;
        return r;
    }
    if (name == "bool" || name == "int" || name == "float") {
        // Constant conversions are folded to a constant that now has a definite type, so float(1)
        // is no longer untyped. With a wrong argument count this branch is skipped and checkCtor
        // words the error.
        if (count == 1 && args[0].Const.IsKnown()) {
            Constant v;
            if (name == "int") {
                v = ToInt(args[0].Const);
                if (!v.IsKnown()) return err(hw::Sprintf("cannot convert %s to type int", args[0].Const.String()));
            } else if (name == "float") {
                v = ToFloat(args[0].Const);
                if (!v.IsKnown()) return err(hw::Sprintf("cannot convert %s to type float", args[0].Const.String()));
            } else {
                if (args[0].Const.Kind() != ConstKind::Bool)
                    return err(hw::Sprintf("cannot convert %s to type bool", args[0].Const.String()));
                v = args[0].Const;
            }
            ExprResult r;
            r.exprs.push_back(constExpr(v));
            r.types.push_back(MakeType(typeName(name).first));
            r.stmts = std::move(stmts);
            r.ok = true;
            return r;
        }
        if (auto e = checkCtor(name, args, ts)) return err(*e);
        return result(MakeType(typeName(name).first));
    }
    if (auto [bt, isType] = typeName(name); isType) {
        if (auto e = checkCtor(name, args, ts)) return err(*e);
        // The scalar names have returned by now, so the first letter is enough: vecN and matN hold
        // floats, while ivecN starts with i. The float constructors convert their constants, which
        // makes vec2(1, 0) carry two float constants.
        bool isFloatCtor = name[0] == 'v' || name[0] == 'm';
        if (isFloatCtor) {
            for (size_t i = 0; i < args.size(); ++i) {
                if (args[i].Const.IsKnown()) {
                    args[i].Const = ToFloat(args[i].Const);
                    ts[i] = floatT;
                }
            }
        }
        return result(MakeType(bt));
    }
    static const std::set<std::string> oneArg = {"sin",  "cos",  "tan",  "asin",  "acos",        "atan",
                                                 "exp",  "log",  "exp2", "log2",  "sqrt",        "inversesqrt",
                                                 "floor", "ceil", "fract", "normalize", "dfdx",  "dfdy",
                                                 "fwidth", "length", "abs", "sign", "transpose"};
    if (oneArg.count(name)) {
        if (count != 1) return err(hw::Sprintf("number of %s's arguments must be 1 but %d", name, count));
        // abs and sign also work on integers, so an untyped constant keeps its own kind: abs(-1)
        // is int and abs(-1.5) is float. The other functions in this group turn it into a float.
        if (ts[0].Main == BasicType::None && args[0].Const.IsKnown()) {
            if (name == "abs" || name == "sign") {
                if (args[0].Const.Kind() == ConstKind::Int) ts[0] = intT;
                else if (args[0].Const.Kind() == ConstKind::Float) ts[0] = floatT;
            } else {
                toFloatArg(0);
            }
        }
        if (name == "abs" || name == "sign") {
            if (!numberLike(ts[0]))
                return err(hw::Sprintf("cannot use %s as float, vecN, int, or ivenN value in argument to %s",
                                       ts[0].String(), name));
        } else if (name == "transpose") {
            if (!ts[0].IsMatrix())
                return err(hw::Sprintf("cannot use %s as mat2, mat3, or mat4 value in argument to %s", ts[0].String(),
                                       name));
        } else if (!floatLike(ts[0])) {
            return err(hw::Sprintf(floatLikeMsg, ts[0].String(), name));
        }
        // length reduces a vector to one number; the others return the type they were given.
        return result(name == "length" ? floatT : ts[0]);
    }
    static const std::set<std::string> twoArg = {"mod", "pow", "dot", "atan2", "cross", "step", "distance",
                                                 "reflect"};
    if (twoArg.count(name)) {
        if (count != 2) return err(hw::Sprintf("number of %s's arguments must be 2 but %d", name, count));
        toFloatArg(0), toFloatArg(1);
        for (int i = 0; i < 2; ++i) {
            if (!floatLike(ts[i])) return err(hw::Sprintf(floatLikeMsg, ts[i].String(), name));
        }
        // Where a scalar may stand in for a vector depends on the function. For a vec3 v, mod(v,
        // 2) is accepted because the second argument may be a float, and step(0.5, v) because the
        // first may. pow(v, 2) fails, since its two types must be equal.
        if (name == "mod") {
            if (!ts[1].Equal(ts[0]) && ts[1].Main != BasicType::Float)
                return err(hw::Sprintf("the second argument for %s must equal to the first argument %s or float but %s",
                                       name, ts[0].String(), ts[1].String()));
        } else if (name == "step") {
            if (!ts[0].Equal(ts[1]) && ts[0].Main != BasicType::Float)
                return err(hw::Sprintf("the first argument for %s must equal to the second argument %s or float but %s",
                                       name, ts[1].String(), ts[0].String()));
        } else if (name == "cross") {
            for (int i = 0; i < 2; ++i) {
                if (ts[i].Main != BasicType::Vec3)
                    return err(hw::Sprintf("cannot use %s as vec3 value in argument to %s", ts[i].String(), name));
            }
        } else if (!ts[0].Equal(ts[1])) {
            return err(hw::Sprintf("%s and %s don't match in argument to %s", ts[0].String(), ts[1].String(), name));
        }
        // The result follows the argument that may be the vector, which for step is the second
        // one.
        if (name == "step") return result(ts[1]);
        if (name == "dot" || name == "distance") return result(floatT);
        return result(ts[0]);
    }
    static const std::set<std::string> threeArg = {"clamp", "mix", "smoothstep", "faceforward", "refract"};
    if (threeArg.count(name)) {
        if (count != 3) return err(hw::Sprintf("number of %s's arguments must be 3 but %d", name, count));
        if (name == "clamp") {
            auto [kind, allConst] = resolveConstKind(args, ts);
            (void)allConst;
            auto mismatchMsg = [&]() {
                return hw::Sprintf("%s's arguments don't match: %s, %s, and %s", name, ts[0].String(), ts[1].String(),
                                   ts[2].String());
            };
            // Scalar case: every constant is brought to the common kind, and every other argument
            // must already have it. clamp(x, 0, 1) with a float x turns both bounds into floats.
            if (kind == ConstKind::Int || kind == ConstKind::Float) {
                bool isInt = kind == ConstKind::Int;
                for (size_t i = 0; i < 3; ++i) {
                    if (args[i].Const.IsKnown()) {
                        Constant v = isInt ? ToInt(args[i].Const) : ToFloat(args[i].Const);
                        if (!v.IsKnown())
                            return err(hw::Sprintf("cannot convert %s to type %s", args[i].Const.String(),
                                                   isInt ? "int" : "float"));
                        args[i].Const = v;
                        ts[i] = isInt ? intT : floatT;
                    } else if (ts[i].Main != (isInt ? BasicType::Int : BasicType::Float)) {
                        return err(mismatchMsg());
                    }
                }
            }
            // Vector case: resolveConstKind gave no scalar kind, so constant bounds are converted
            // to the vector's component kind here. In clamp(v, 0, 1) the bounds become floats for
            // a vec3 and stay integers for an ivec3.
            if (ts[0].IsIntVector() || ts[0].IsFloatVector()) {
                bool isInt = ts[0].IsIntVector();
                for (size_t i = 1; i < 3; ++i) {
                    if (!args[i].Const.IsKnown()) continue;
                    Constant v = isInt ? ToInt(args[i].Const) : ToFloat(args[i].Const);
                    if (!v.IsKnown())
                        return err(hw::Sprintf("cannot convert %s to type %s", args[i].Const.String(),
                                               isInt ? "int" : "float"));
                    args[i].Const = v;
                    ts[i] = isInt ? intT : floatT;
                }
            }
        } else {
            toFloatArg(0), toFloatArg(1), toFloatArg(2);
        }
        for (size_t i = 0; i < 3; ++i) {
            if (name == "clamp") {
                if (!numberLike(ts[i]))
                    return err(hw::Sprintf("cannot use %s as float, vecN, int, or ivecN value in argument to %s",
                                           ts[i].String(), name));
            } else if (!floatLike(ts[i])) {
                return err(hw::Sprintf(floatLikeMsg, ts[i].String(), name));
            }
        }
        const Type &t1 = ts[0], &t2 = ts[1], &t3 = ts[2];
        if (name == "clamp") {
            // Either all three types are equal, or a vector is clamped by two scalars of its
            // component type. One vector bound together with one scalar bound is not accepted.
            bool ok = (t1.Equal(t2) && t1.Equal(t3)) ||
                      (t1.IsFloatVector() && t2.Main == BasicType::Float && t3.Main == BasicType::Float) ||
                      (t1.IsIntVector() && t2.Main == BasicType::Int && t3.Main == BasicType::Int);
            if (!ok)
                return err(hw::Sprintf("the second and the third arguments for %s must equal to the first argument %s "
                                       "or float or int but %s and %s",
                                       name, t1.String(), t2.String(), t3.String()));
        } else if (name == "mix") {
            if (!t1.Equal(t2))
                return err(hw::Sprintf("%s and %s don't match in argument to %s", t1.String(), t2.String(), name));
            if (!t3.Equal(t1) && t3.Main != BasicType::Float)
                return err(hw::Sprintf("the third arguments for %s must equal to the first/second argument %s or float "
                                       "but %s",
                                       name, t1.String(), t3.String()));
        } else if (name == "refract") {
            if (!t1.Equal(t2))
                return err(hw::Sprintf("%s and %s don't match in argument to %s", t1.String(), t2.String(), name));
            if (t3.Main != BasicType::Float)
                return err(hw::Sprintf("cannot use %s as float value in argument to %s", t3.String(), name));
        } else if (name == "smoothstep") {
            // Both edges must be scalar together or match the third argument together. The third
            // argument gives the result type, since the edges may be plain floats next to a
            // vector.
            bool ok = (t1.Equal(t2) && t1.Equal(t3)) || (t1.Main == BasicType::Float && t2.Main == BasicType::Float);
            if (!ok)
                return err(hw::Sprintf("the first and the second arguments for %s must equal to the third argument %s "
                                       "or float but %s and %s",
                                       name, t3.String(), t1.String(), t2.String()));
        } else if (!(t1.Equal(t2) && t1.Equal(t3))) {
            return err(hw::Sprintf("all the argument types for %s must be the same but %s, %s, and %s", name,
                                   t1.String(), t2.String(), t3.String()));
        }
        return result(name == "smoothstep" ? ts[2] : ts[0]);
    }
    if (name == "min" || name == "max") {
        if (count < 1) return err(hw::Sprintf("number of %s's arguments must be 1 or more but %d", name, count));
        bool hasVec = false, hasScalar = false;
        for (const auto& t : ts) {
            if (t.IsFloatVector() || t.IsIntVector()) hasVec = true;
            // An untyped constant counts as a scalar, so max(v, 1) is treated as a mix of vector
            // and scalar.
            if (t.Main == BasicType::Int || t.Main == BasicType::Float || t.Main == BasicType::None) hasScalar = true;
        }
        if (hasVec && hasScalar) {
            // The result type is taken from the first argument, so in a mixed list the vector has
            // to come first: max(v, 1) is valid and max(1, v) is not.
            if (!ts[0].IsFloatVector() && !ts[0].IsIntVector())
                return err(hw::Sprintf("cannot use %s as vecN or ivecN value in argument to %s", ts[0].String(), name));
            bool isInt = ts[0].IsIntVector();
            for (size_t i = 1; i < args.size(); ++i) {
                if (!args[i].Const.IsKnown()) continue;
                Constant v = isInt ? ToInt(args[i].Const) : ToFloat(args[i].Const);
                if (!v.IsKnown())
                    return err(hw::Sprintf("cannot convert %s to type %s", args[i].Const.String(),
                                           isInt ? "int" : "float"));
                args[i].Const = v;
                ts[i] = isInt ? intT : floatT;
            }
        } else {
            for (const auto& a : args) {
                if (!a.Const.IsKnown() && a.Type == ExprType::ExprUnderscore)
                    return err(hw::Sprintf("cannot use _ as value in argument to %s", name));
            }
            auto [kind, allConst] = resolveConstKind(args, ts);
            (void)allConst;
            // Reached when vectors and scalars are not mixed. Scalars share one kind, so min(1,
            // 2.5) becomes two floats. A list of vectors gives no scalar kind and skips the
            // conversion.
            if (kind == ConstKind::Int || kind == ConstKind::Float) {
                bool isInt = kind == ConstKind::Int;
                for (size_t i = 0; i < args.size(); ++i) {
                    if (args[i].Const.IsKnown()) {
                        Constant v = isInt ? ToInt(args[i].Const) : ToFloat(args[i].Const);
                        if (!v.IsKnown())
                            return err(hw::Sprintf("cannot convert %s to type %s", args[i].Const.String(),
                                                   isInt ? "int" : "float"));
                        args[i].Const = v;
                        ts[i] = isInt ? intT : floatT;
                    } else if (ts[i].Main != (isInt ? BasicType::Int : BasicType::Float)) {
                        return err(hw::Sprintf("%s's arguments must all be compatible types but got %s", name,
                                               ts[i].String()));
                    }
                }
            }
        }
        for (const auto& t : ts) {
            if (!numberLike(t))
                return err(hw::Sprintf("cannot use %s as float, vecN, int, or ivecN value in argument to %s",
                                       t.String(), name));
        }
        // A scalar next to a vector is accepted only with exactly two arguments. With three or
        // more the types must all be equal, so max(v, 1.0, 2.0) is rejected for a vec3 v. A single
        // argument passes straight through the loop.
        if (count == 2) {
            bool ok = ts[1].Equal(ts[0]) || (ts[0].IsFloatVector() && ts[1].Main == BasicType::Float) ||
                      (ts[0].IsIntVector() && ts[1].Main == BasicType::Int);
            if (!ok)
                return err(hw::Sprintf("invalid arguments %s and %s for %s", ts[0].String(), ts[1].String(), name));
        } else {
            for (size_t i = 1; i < ts.size(); ++i) {
                if (!ts[i].Equal(ts[0]))
                    return err(hw::Sprintf("all argument types must be the same but got %s and %s for variadic %s",
                                           ts[0].String(), ts[i].String(), name));
            }
        }
        return result(ts[0]);
    }
    if (name == "discard" || name == "frontfacing") {
        if (count != 0) return err(hw::Sprintf("number of %s's arguments must be 0 but %d", name, count));
        // The test is on the function being compiled, so these two cannot be used from a helper
        // function, even one called by the fragment entry.
        if (funcName != fragmentEntry) {
            return err(hw::Sprintf(name == "discard" ? "discard is available only in %s"
                                                     : "frontfacing is available only in %s",
                                   fragmentEntry));
        }
        if (name == "frontfacing") return result(MakeType(BasicType::Bool));
        // discard produces a statement and no value, so it cannot supply an operand or an array
        // element; those places require exactly one expression.
        ExprResult r;
        r.stmts = std::move(stmts);
        Stmt st;
        st.Type = StmtType::StmtDiscard;
        r.stmts.push_back(std::move(st));
        r.ok = true;
        return r;
    }
    // Takes a texture and a vec2 and gives a vec4. Constants are not converted here, so the
    // position must already be a vec2.
    if (name == "__texelAt") {
        if (count != 2) return err(hw::Sprintf("number of %s's arguments must be 2 but %d", name, count));
        if (ts[0].Main != BasicType::Texture)
            return err(hw::Sprintf("cannot use %s as texture value in argument to %s", ts[0].String(), name));
        if (ts[1].Main != BasicType::Vec2)
            return err(hw::Sprintf("cannot use %s as vec2 value in argument to %s", ts[1].String(), name));
        return result(MakeType(BasicType::Vec4));
    }
    // Reached by a name that ParseBuiltinFunc recognises but none of the families above handles,
    // so a new builtin needs an entry in one of them.
    return err(hw::Sprintf("unexpected builtin function: %s", name));
}

}  // namespace drovik::shader
