/*
 * Prints a shader program as a vertex and a fragment text in GLSL. Compile first moves the
 * fragment body into an ordinary function through adjustProgram, then gathers lines for both texts
 * with one compileContext, whose methods render types, names, expressions and functions and go
 * through EmitBlock for statements. Struct names are handed out while those lines are produced, so
 * the definitions can be written only at the end, when finish puts them in place of a placeholder
 * line. Locals get their names from their number and from which entry block, if any, they belong
 * to.
 */
#include "fork/drovik/internal/shaderir/glsl/glsl.hpp"

#include <algorithm>

#include <cstdio>
#include <map>

#include "fork/drovik/internal/shaderir/emit.hpp"
#include "internal/core/format.hpp"
#include "internal/core/panic.hpp"

namespace drovik::shaderir::glsl {

namespace {

// Stands in for the % operator in the Default version, where expr writes modInt calls. The result
// takes the sign of x, as truncating division implies: modInt(-7, 2) is -7 - 2*(-3) = -1. The
// overloads cover scalars, a vector with a scalar, and two vectors of equal size.
const char* const kIntHelpers[] = {
    "int modInt(int x, int y) {",
    "\treturn x - y*(x/y);",
    "}",
    "",
    "ivec2 modInt(ivec2 x, int y) {",
    "\treturn x - y*(x/y);",
    "}",
    "",
    "ivec3 modInt(ivec3 x, int y) {",
    "\treturn x - y*(x/y);",
    "}",
    "",
    "ivec4 modInt(ivec4 x, int y) {",
    "\treturn x - y*(x/y);",
    "}",
    "",
    "ivec2 modInt(ivec2 x, ivec2 y) {",
    "\treturn x - y*(x/y);",
    "}",
    "",
    "ivec3 modInt(ivec3 x, ivec3 y) {",
    "\treturn x - y*(x/y);",
    "}",
    "",
    "ivec4 modInt(ivec4 x, ivec4 y) {",
    "\treturn x - y*(x/y);",
    "}",
};

// Goes into fragment texts only. Under ES the default precisions are set, elsewhere the qualifiers
// are defined away to nothing. The last line declares the output that entryReturn assigns to, so
// the two names must agree.
const char* const kPrecision[] = {
    "#if defined(GL_ES)",
    "precision highp float;",
    "precision highp int;",
    "#else",
    "#define lowp",
    "#define mediump",
    "#define highp",
    "#endif",
    "",
    "out vec4 fragColor;",
};

std::string join(const std::vector<std::string>& xs, std::string_view sep) {
    std::string s;
    for (size_t i = 0; i < xs.size(); ++i) {
        if (i > 0) s += sep;
        s += xs[i];
    }
    return s;
}

// Arrays and structs need more than one word and are dealt with by the callers below. A "?(" text
// is not valid GLSL, so an unexpected type shows up when the shader is compiled.
std::string basicTypeString(BasicType t) {
    switch (t) {
    case BasicType::None: return "?(none)";
    case BasicType::Bool: return "bool";
    case BasicType::Int: return "int";
    case BasicType::Float: return "float";
    case BasicType::Vec2: return "vec2";
    case BasicType::Vec3: return "vec3";
    case BasicType::Vec4: return "vec4";
    case BasicType::IVec2: return "ivec2";
    case BasicType::IVec3: return "ivec3";
    case BasicType::IVec4: return "ivec4";
    case BasicType::Mat2: return "mat2";
    case BasicType::Mat3: return "mat3";
    case BasicType::Mat4: return "mat4";
    case BasicType::Array: return "?(array)";
    case BasicType::Struct: return "?(struct)";
    default: return hw::Sprintf("?(unknown type: %d)", static_cast<int>(t));
    }
}


// Scalar and matrix products share one sign in GLSL, and so do scalar and vector comparisons, so
// several operators map to the same text.
std::string opString(Op op) {
    switch (op) {
    case Op::OpAdd: return "+";
    case Op::OpSub: return "-";
    case Op::OpNot: return "!";
    case Op::OpMul:
    case Op::OpMatrixMul: return "*";
    case Op::OpDiv: return "/";
    case Op::OpMod: return "%";
    case Op::OpShiftLeft: return "<<";
    case Op::OpShiftRight: return ">>";
    case Op::OpLess: return "<";
    case Op::OpLessEqual: return "<=";
    case Op::OpGreater: return ">";
    case Op::OpGreaterEqual: return ">=";
    case Op::OpEqual:
    case Op::OpVectorEqual: return "==";
    case Op::OpNotEqual:
    case Op::OpVectorNotEqual: return "!=";
    case Op::OpBitAnd: return "&";
    case Op::OpBitXor: return "^";
    case Op::OpBitOr: return "|";
    case Op::OpLogicalAnd: return "&&";
    case Op::OpLogicalOr: return "||";
    default: return hw::Sprintf("?(unexpected operator: %d)", static_cast<int>(op));
    }
}

// Maps the builtins that GLSL spells differently; other names pass through unchanged.
std::string builtinFuncString(const std::string& f, Unit unit) {
    if (f == "dfdx") return "dFdx";
    if (f == "dfdy") return "dFdy";
    if (f == "atan2") return "atan";
    // texelFetch takes integer texel positions and texture takes normalised coordinates, so the
    // unit of the program decides. The call case in expr adds the extra arguments that texelFetch
    // needs.
    if (f == "__texelAt") return unit == UnitPixels ? "texelFetch" : "texture";
    return f;
}

// Holds the state for one run of Compile. It keeps a reference to the program, which must outlive
// it, and it serves both texts, so a struct has the same name in each.
class compileContext {
public:
    compileContext(const Program& p, GLSLVersion version) : version(version), p(p), unit(p.Unit) {}

    GLSLVersion version;

    // Maps the text form of a struct type to its name; structTypes holds the same structs in order
    // of first use, so S2 is the element at index 2.
    std::map<std::string, std::string> structNames;
    std::vector<Type> structTypes;
    const Program& p;
    Unit unit;

    std::string structName(const Type& t) {
        if (t.Main != BasicType::Struct) hw::panicf("glsl: the given type at structName must be a struct");
        auto key = t.String();
        auto it = structNames.find(key);
        if (it != structNames.end()) return it->second;
        // The number is taken before the push below, which makes it the index of the new entry.
        // Compile relies on this when it writes the definitions.
        std::string n = hw::Sprintf("S%d", static_cast<int>(structTypes.size()));
        structNames[key] = n;
        structTypes.push_back(t);
        return n;
    }

    // Splits a type around the name it declares: an array of 3 floats gives {"float", "[3]"}. An
    // array of 3 arrays of 2 floats gives {"float[2]", "[3]"}, because the inner halves are joined
    // into the prefix. Structs have to be caught by the caller, since they panic here, also as
    // array elements.
    std::pair<std::string, std::string> typeString(const Type& t) {
        if (t.Main == BasicType::Array) {
            auto [pre, suf] = typeString(t.Sub[0]);
            return {pre + suf, hw::Sprintf("[%d]", t.Length)};
        }
        if (t.Main == BasicType::Struct) hw::panicf("glsl: a struct is not implemented");
        return {basicTypeString(t.Main), ""};
    }

    // Used for return types, where no type means void and a struct goes by its name.
    std::pair<std::string, std::string> typ(const Type& t) {
        if (t.Main == BasicType::None) return {"void", ""};
        if (t.Main == BasicType::Struct) return {structName(t), ""};
        return typeString(t);
    }

    // Puts the name between the two halves: an array of 3 floats called U0 becomes "float U0[3]".
    std::string varDecl(const Type& t, const std::string& name) {
        if (t.Main == BasicType::None) return "?(none)";
        if (t.Main == BasicType::Struct) return structName(t) + " " + name;
        auto [pre, suf] = typeString(t);
        return pre + " " + name + suf;
    }

    // Gives the zero value as an expression. An array of 2 floats becomes "float[2](float(0),
    // float(0))", while struct types panic.
    std::string varInit(const Type& t) {
        switch (t.Main) {
        case BasicType::None: return "?(none)";
        case BasicType::Bool: return "false";
        case BasicType::Int: return "0";
        case BasicType::Float:
        case BasicType::Vec2:
        case BasicType::Vec3:
        case BasicType::Vec4:
        case BasicType::IVec2:
        case BasicType::IVec3:
        case BasicType::IVec4:
        case BasicType::Mat2:
        case BasicType::Mat3:
        case BasicType::Mat4: return basicTypeString(t.Main) + "(0)";
        case BasicType::Array: {
            auto [pre, suf] = typeString(t);
            // A negative length would turn into an enormous size_t, so it is raised to zero.
            std::vector<std::string> es(static_cast<size_t>(std::max(0, t.Length)), varInit(t.Sub[0]));
            return pre + suf + "(" + join(es, ", ") + ")";
        }
        case BasicType::Struct: hw::panicf("not implemented");
        default: {
            auto [pre, suf] = typeString(t);
            hw::panicf("?(unexpected type: %s%s)", pre, suf);
        }
        }
    }

    // A local's number runs through the entry's inputs and outputs before its own variables. In a
    // vertex entry with 2 attributes and 1 varying, 0 and 1 are A0 and A1, 2 is gl_Position, 3 is
    // V0 and 4 is l0.
    std::string localVariableName(const Block& top, int n) const {
        const int a = static_cast<int>(p.Attributes.size()), v = static_cast<int>(p.Varyings.size());
        // An entry is recognised by the address of its outermost block, not by its content, so top
        // must be the very block that p holds.
        if (p.VertexFunc.Block && &top == p.VertexFunc.Block.get()) {
            if (n < a) return hw::Sprintf("A%d", n);
            if (n == a) return "gl_Position";
            if (n <= a + v) return hw::Sprintf("V%d", n - a - 1);
            return hw::Sprintf("l%d", n - a - v - 1);
        }
        // The fragment entry starts with the position: with 1 varying, 0 is gl_FragCoord and 1 is
        // V0.
        if (p.FragmentFunc.Block && &top == p.FragmentFunc.Block.get()) {
            if (n == 0) return "gl_FragCoord";
            if (n <= v) return hw::Sprintf("V%d", n - 1);
            return hw::Sprintf("l%d", n - v - 1);
        }
        // In an ordinary function the number is used as it is, parameters included.
        return hw::Sprintf("l%d", n);
    }

    // Writes either the prototype, as a single line, or the whole definition. A function without a
    // block gets an empty body.
    std::vector<std::string> function(const Func& f, bool prototype) {
        std::vector<std::string> params;
        // One counter runs through the in and then the out parameters, so that they get the same l
        // names localVariableName gives them in the body.
        int idx = 0;
        for (const auto& t : f.InParams) params.push_back("in " + varDecl(t, hw::Sprintf("l%d", idx++)));
        for (const auto& t : f.OutParams) params.push_back("out " + varDecl(t, hw::Sprintf("l%d", idx++)));
        std::string ps = params.empty() ? "void" : join(params, ", ");
        auto [pre, suf] = typ(f.Return);
        std::string head = hw::Sprintf("%s%s F%d(%s)", pre, suf, f.Index, ps);
        if (prototype) return {head + ";"};
        std::vector<std::string> lines = {head + " {"};
        if (f.Block) {
            auto body = block(*f.Block, f.Block.get(), 0);
            lines.insert(lines.end(), body.begin(), body.end());
        }
        lines.push_back("}");
        return lines;
    }

    // Writes the lines that set local n to zero, with its declaration when decl is set. A local
    // without a type gives no lines but still keeps its number.
    std::vector<std::string> initVariable(const Block& top, const Block& b, int n, bool decl, int level) {
        std::string indent(static_cast<size_t>(level + 1), '\t');
        std::string name = localVariableName(top, n);
        Type t = p.LocalVariableType(top, b, n);
        if (t.Main == BasicType::None) return {};
        std::vector<std::string> lines;
        // Arrays are declared without a value and then cleared element by element, so a length of
        // 0 or less leaves just the declaration.
        if (t.Main == BasicType::Array) {
            if (decl) lines.push_back(indent + varDecl(t, name) + ";");
            std::string z = varInit(t.Sub[0]);
            for (int i = 0; i < t.Length; ++i) lines.push_back(hw::Sprintf("%s%s[%d] = %s;", indent, name, i, z));
            return lines;
        }
        lines.push_back(hw::Sprintf("%s%s = %s;", indent, decl ? varDecl(t, name) : name, varInit(t)));
        return lines;
    }

    // Renders an expression tree recursively. Compound forms put parentheses around their operands
    // instead of weighing precedence, so a + b * c over locals 0 to 2 becomes "(l0) + ((l1) *
    // (l2))". Unexpected nodes give a marker text.
    std::string expr(const Block& top, const Expr& e) {
        switch (e.Type) {
        case ExprType::ExprConstant: return ConstantToNumberLiteral(e.Const);
        case ExprType::ExprUniform: return hw::Sprintf("U%d", e.Index);
        case ExprType::ExprTexture: return hw::Sprintf("T%d", e.Index);
        case ExprType::ExprLocal: return localVariableName(top, e.Index);
        case ExprType::ExprMember: return hw::Sprintf("M%d", e.Index);
        case ExprType::ExprBuiltin: return builtinFuncString(e.BuiltinFunc, unit);
        case ExprType::ExprSwizzle:
            if (!IsValidSwizzling(e.Swizzling)) return hw::Sprintf("?(unexpected swizzling: %s)", e.Swizzling);
            return e.Swizzling;
        case ExprType::ExprFunc: return hw::Sprintf("F%d", e.Index);
        case ExprType::ExprUnary: {
            std::string op = (e.Op == Op::OpAdd || e.Op == Op::OpSub || e.Op == Op::OpNot)
                                 ? opString(e.Op)
                                 : hw::Sprintf("?(unexpected op: %d)", static_cast<int>(e.Op));
            // The parentheses also keep two signs apart: a doubled minus prints as "-(-(l0))" and
            // not as a decrement.
            return hw::Sprintf("%s(%s)", op, expr(top, e.Exprs[0]));
        }
        case ExprType::ExprBinary: {
            std::string l = expr(top, e.Exprs[0]), r = expr(top, e.Exprs[1]);
            // The Default version calls the helpers from its prelude; ES300 keeps the % operator.
            if (e.Op == Op::OpMod && version == GLSLVersion::Default) return hw::Sprintf("modInt((%s), (%s))", l, r);
            return hw::Sprintf("(%s) %s (%s)", l, opString(e.Op), r);
        }
        case ExprType::ExprConditional:
            return hw::Sprintf("(%s) ? (%s) : (%s)", expr(top, e.Exprs[0]), expr(top, e.Exprs[1]),
                               expr(top, e.Exprs[2]));
        case ExprType::ExprCall: {
            std::vector<std::string> args;
            // The callee is the first child, so the arguments begin at index 1.
            for (size_t i = 1; i < e.Exprs.size(); ++i) args.push_back(expr(top, e.Exprs[i]));
            const Expr& callee = e.Exprs[0];
            std::string f = expr(top, callee);
            if (callee.Type == ExprType::ExprBuiltin) {
                const std::string& b = callee.BuiltinFunc;
                // ivec2 cuts the position down to whole texels, and the 0 selects the base mip
                // level.
                if (b == "__texelAt" && unit == UnitPixels && args.size() == 2) {
                    return hw::Sprintf("%s(%s, ivec2(%s), 0)", f, args[0], args[1]);
                }
                if (b == "min" || b == "max") {
                    if (args.empty()) return f + "()";
                    std::string s = args[0];
                    // GLSL takes two arguments here, so longer lists are nested from the left: min
                    // of a, b and c becomes "min(min(a, b), c)". A single argument is returned as
                    // it is.
                    for (size_t i = 1; i < args.size(); ++i) s = hw::Sprintf("%s(%s, %s)", f, s, args[i]);
                    return s;
                }
                // In GLSL this is a built-in variable, so the call and its parentheses go away.
                if (b == "frontfacing") return "gl_FrontFacing";
            }
            return hw::Sprintf("%s(%s)", f, join(args, ", "));
        }
        case ExprType::ExprSelector:
            return hw::Sprintf("(%s).%s", expr(top, e.Exprs[0]), expr(top, e.Exprs[1]));
        case ExprType::ExprIndex: return hw::Sprintf("(%s)[%s]", expr(top, e.Exprs[0]), expr(top, e.Exprs[1]));
        default: return hw::Sprintf("?(unexpected expr: %d)", static_cast<int>(e.Type));
        }
    }

    // EmitBlock calls back into expr, initVariable and the other hooks of this object, so
    // statements and expressions recurse through both.
    std::vector<std::string> block(const Block& top, const Block* b, int level) {
        return EmitBlock(*this, p, top, b, level);
    }

    // A value returned by the fragment entry is its colour output.
    bool entryReturn(const Block& top, const Stmt& s, const std::string& indent, std::vector<std::string>& lines) {
        // Vertex entries, ordinary functions and returns without a value answer false and leave
        // the return to EmitBlock.
        if (!(p.FragmentFunc.Block && &top == p.FragmentFunc.Block.get()) || s.Exprs.empty()) return false;
        // No return follows the assignment. None is needed, because adjustProgram leaves this as
        // the only statement of the entry.
        lines.push_back(hw::Sprintf("%sfragColor = %s;", indent, expr(top, s.Exprs[0])));
        return true;
    }
    // Matches the vec4 return type that adjustProgram gives to the moved fragment body.
    std::string discardReturn() const { return "return vec4(0.0);"; }

    // All prototypes come before the first definition, so functions may call one another whatever
    // their order in the list.
    void functions(std::vector<std::string>& lines, const std::vector<const Func*>& fs) {
        if (fs.empty()) return;
        lines.push_back("");
        for (const Func* f : fs) lines.push_back(function(*f, true)[0]);
        for (const Func* f : fs) {
            // Separates definitions with one blank line, and the first of them from the
            // prototypes.
            if (!lines.back().empty()) lines.push_back("");
            auto def = function(*f, false);
            lines.insert(lines.end(), def.begin(), def.end());
        }
    }
};

// Tidies a finished text: fills in the struct definitions, shrinks longer gaps to one blank line,
// trims both ends and closes with a single newline.
std::string finish(const std::string& text, const std::string& structs) {
    std::string s;
    // Replace every "{{.Structs}}" line.
    size_t start = 0;
    std::vector<std::string> lines;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // Only a line that equals the placeholder exactly is replaced. Without structs it becomes
        // empty, and the pass below absorbs the extra gap.
        lines.push_back(line == "{{.Structs}}" ? structs : line);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    s = join(lines, "\n");
    std::string out;
    for (size_t i = 0; i < s.size();) {
        if (s[i] == '\n') {
            size_t j = i;
            while (j < s.size() && s[j] == '\n') ++j;
            // Two or more newlines in a row become exactly two, so three blank lines shrink to
            // one.
            out += (j - i >= 2) ? "\n\n" : "\n";
            i = j;
        } else {
            out += s[i++];
        }
    }
    auto ws = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
    size_t a = 0, b = out.size();
    while (a < b && ws(out[a])) ++a;
    while (b > a && ws(out[b - 1])) --b;
    return out.substr(a, b - a) + "\n";
}

}  // namespace

namespace {

// Integer helpers are included for Default alone, the version in which expr calls them. A value
// that is neither of the two versions gives an empty prelude.
std::vector<std::string> vertexPreludeLines(GLSLVersion v) {
    if (v == GLSLVersion::Default) {
        std::vector<std::string> l = {"#version 150", ""};
        l.insert(l.end(), std::begin(kIntHelpers), std::end(kIntHelpers));
        return l;
    }
    if (v == GLSLVersion::ES300) return {"#version 300 es"};
    return {};
}

std::vector<std::string> fragmentPreludeLines(GLSLVersion v) {
    std::vector<std::string> l;
    if (v == GLSLVersion::Default || v == GLSLVersion::ES300) {
        // GLSL wants the version directive ahead of all other code, so it goes in before the
        // precision block.
        l = {v == GLSLVersion::Default ? "#version 150" : "#version 300 es", ""};
    }
    l.insert(l.end(), std::begin(kPrecision), std::end(kPrecision));
    if (v == GLSLVersion::Default) {
        l.push_back("");
        l.insert(l.end(), std::begin(kIntHelpers), std::end(kIntHelpers));
    }
    return l;
}

// The fragment entry's body becomes an ordinary function that the entry
// only calls, so that its returns can be plain returns.
Program adjustProgram(const Program& p) {
    // Without a fragment body there is nothing to move.
    if (!p.FragmentFunc.Block) return p;
    Program q = p;
    Func f;
    int maxIndex = -1;
    for (const auto& g : p.Funcs) maxIndex = std::max(maxIndex, g.Index);
    // One past the highest index in use keeps the new name F... unique; with no functions at all
    // it is 0.
    f.Index = maxIndex + 1;
    // The parameters follow the numbering of the fragment entry, position first and then the
    // varyings, so the indices inside the body stay valid. With 1 varying, local 0 was
    // gl_FragCoord and is now l0, 1 was V0 and is now l1, and the body's first own local is l2.
    f.InParams.push_back(MakeType(BasicType::Vec4));
    f.InParams.insert(f.InParams.end(), p.Varyings.begin(), p.Varyings.end());
    f.Return = MakeType(BasicType::Vec4);
    // The body is shared with the input program, not copied. Because q's entry gets a new block
    // below, this one no longer matches the entry test, and its locals and returns are written as
    // in any ordinary function.
    f.Block = p.FragmentFunc.Block;
    q.Funcs.push_back(f);
    // The new entry body holds a single statement that returns the result of the call; entryReturn
    // turns it into the assignment to fragColor.
    auto b = std::make_shared<Block>();
    b->LocalVarIndexOffset = static_cast<int>(p.Varyings.size()) + 2;
    Expr call;
    call.Type = ExprType::ExprCall;
    Expr callee;
    callee.Type = ExprType::ExprFunc;
    callee.Index = f.Index;
    call.Exprs.push_back(callee);
    // The bound is inclusive because the position comes in front of the varyings: 2 varyings give
    // the three arguments 0, 1 and 2.
    for (int i = 0; i <= static_cast<int>(p.Varyings.size()); ++i) {
        Expr l;
        l.Type = ExprType::ExprLocal;
        l.Index = i;
        call.Exprs.push_back(l);
    }
    Stmt ret;
    ret.Type = StmtType::StmtReturn;
    ret.Exprs.push_back(call);
    b->Stmts.push_back(ret);
    q.FragmentFunc.Block = b;
    return q;
}

}  // namespace

std::string VertexPrelude(GLSLVersion v) { return join(vertexPreludeLines(v), "\n"); }
std::string FragmentPrelude(GLSLVersion v) { return join(fragmentPreludeLines(v), "\n"); }

Result Compile(const Program& original, GLSLVersion version) {
    // c refers to this copy and compares block addresses with it, so the bodies passed to c below
    // must come from p and not from original.
    const Program p = adjustProgram(original);
    compileContext c(p, version);
    // Used when an entry is absent, so that the functions of the program are printed all the same.
    // The pointers stay valid because p does not change.
    auto allFuncs = [&]() {
        std::vector<const Func*> fs;
        for (const auto& f : p.Funcs) fs.push_back(&f);
        return fs;
    };
    // Built once and inserted into both texts, which keeps the uniform and texture names equal in
    // the two stages.
    std::vector<std::string> uniformLines;
    for (size_t i = 0; i < p.Uniforms.size(); ++i) {
        uniformLines.push_back("uniform " + c.varDecl(p.Uniforms[i], hw::Sprintf("U%d", static_cast<int>(i))) + ";");
    }
    for (int i = 0; i < p.TextureCount; ++i) uniformLines.push_back(hw::Sprintf("uniform sampler2D T%d;", i));

    std::vector<std::string> vs = vertexPreludeLines(version);
    vs.push_back("");
    // Holds the place for struct definitions, which must stand before their first use but are not
    // known until both texts have been gathered.
    vs.push_back("{{.Structs}}");
    if (!p.Uniforms.empty() || p.TextureCount > 0 || !p.Attributes.empty() || !p.Varyings.empty()) {
        vs.push_back("");
        vs.insert(vs.end(), uniformLines.begin(), uniformLines.end());
        for (size_t i = 0; i < p.Attributes.size(); ++i) {
            vs.push_back("in " + c.varDecl(p.Attributes[i], hw::Sprintf("A%d", static_cast<int>(i))) + ";");
        }
        for (size_t i = 0; i < p.Varyings.size(); ++i) {
            // The fragment text declares the same V names as inputs, and GLSL links the stages by
            // name, so both loops must number them alike.
            vs.push_back("out " + c.varDecl(p.Varyings[i], hw::Sprintf("V%d", static_cast<int>(i))) + ";");
        }
    }
    // Only functions the entry can reach are written when there is an entry.
    c.functions(vs, p.VertexFunc.Block ? p.ReachableFuncsFromBlock(*p.VertexFunc.Block) : allFuncs());
    if (p.VertexFunc.Block && !p.VertexFunc.Block->Stmts.empty()) {
        std::vector<std::string> terms;
        for (size_t i = 0; i < p.Uniforms.size(); ++i) {
            const Type& u = p.Uniforms[i];
            // Collects one read of the last element for each uniform array longer than one. A
            // float array U1 of length 4 gives "float(U1[3])".
            if (u.Main != BasicType::Array || u.Length <= 1) continue;
            const Type& e = u.Sub[0];
            // Picks one scalar out of the element, because the sum adds floats: the first
            // component of a vector, the corner of a matrix, or the value itself.
            std::string sel = (e.IsFloatVector() || e.IsIntVector()) ? ".x" : e.IsMatrix() ? "[0][0]" : "";
            terms.push_back(hw::Sprintf("float(U%d[%d]%s)", static_cast<int>(i), u.Length - 1, sel));
        }
        if (!terms.empty()) {
            vs.push_back("");
            vs.push_back("float touchUniforms() {");
            vs.push_back("\treturn " + join(terms, " + ") + ";");
            vs.push_back("}");
        }
        vs.push_back("");
        vs.push_back("void main(void) {");
        // The sum is thrown away; the call is there so that main refers to the arrays.
        if (!terms.empty()) vs.push_back("\ttouchUniforms();");
        auto body = c.block(*p.VertexFunc.Block, p.VertexFunc.Block.get(), 0);
        vs.insert(vs.end(), body.begin(), body.end());
        vs.push_back("}");
    }

    std::vector<std::string> fs = fragmentPreludeLines(version);
    fs.push_back("");
    fs.push_back("{{.Structs}}");
    if (!p.Uniforms.empty() || p.TextureCount > 0 || !p.Varyings.empty()) {
        fs.push_back("");
        fs.insert(fs.end(), uniformLines.begin(), uniformLines.end());
        for (size_t i = 0; i < p.Varyings.size(); ++i) {
            fs.push_back("in " + c.varDecl(p.Varyings[i], hw::Sprintf("V%d", static_cast<int>(i))) + ";");
        }
    }
    c.functions(fs, p.FragmentFunc.Block ? p.ReachableFuncsFromBlock(*p.FragmentFunc.Block) : allFuncs());
    // After adjustProgram a fragment entry holds its one return, so this part is skipped only when
    // the program has no fragment entry.
    if (p.FragmentFunc.Block && !p.FragmentFunc.Block->Stmts.empty()) {
        fs.push_back("");
        fs.push_back("void main(void) {");
        auto body = c.block(*p.FragmentFunc.Block, p.FragmentFunc.Block.get(), 0);
        fs.insert(fs.end(), body.begin(), body.end());
        fs.push_back("}");
    }
    std::string structs;
    // Both texts have been gathered by now, so the list includes the structs named in either.
    // Members are called M0, M1 and so on, the names expr uses for member access.
    if (!c.structTypes.empty()) {
        std::vector<std::string> defs;
        for (size_t i = 0; i < c.structTypes.size(); ++i) {
            defs.push_back(hw::Sprintf("struct S%d {", static_cast<int>(i)));
            for (size_t m = 0; m < c.structTypes[i].Sub.size(); ++m) {
                defs.push_back("\t" + c.varDecl(c.structTypes[i].Sub[m], hw::Sprintf("M%d", static_cast<int>(m))) + ";");
            }
            defs.push_back("};");
        }
        structs = join(defs, "\n");
    }
    // Both stages receive the full set of definitions, even for a struct that just one of them
    // uses.
    return Result{finish(join(vs, "\n"), structs), finish(join(fs, "\n"), structs)};
}
}  // namespace drovik::shaderir::glsl
