/*
 * Turns a compiled shader Program into HLSL text for a vertex and a pixel shader. Compile works
 * out the constant buffer offsets, then uses one compileContext to write both stages: prelude,
 * shared globals, functions, entry. EmitBlock is handed that context to turn statement blocks into
 * lines. Struct names are given out as types turn up on the way, so a {{.Structs}} line holds
 * their place until finish puts the definitions in. Unsupported input ends either in a panic or in
 * a "?(" marker left in the text.
 */
#include "fork/drovik/internal/shaderir/hlsl/hlsl.hpp"

#include <cstdio>
#include <map>

#include "fork/drovik/internal/shaderir/emit.hpp"
#include "internal/core/format.hpp"
#include "internal/core/panic.hpp"

namespace drovik::shaderir::hlsl {

namespace {

// Names both the local record in VSMain and the parameter of PSMain, so localVariableName can
// build the same field access for either stage.
constexpr const char* kVaryings = "varyings";

// HLSL's own fmod truncates, while these overloads floor, so the result takes the sign of y:
// mod(-1, 3) is -1 - 3 * (-1) = 2. The FromScalar functions put x on the diagonal; expr calls them
// for a matrix built from one argument, which the HLSL constructors do not accept.
const char* const kHelpers[] = {
    "float mod(float x, float y) {",
    "\treturn x - y * floor(x/y);",
    "}",
    "",
    "float2 mod(float2 x, float2 y) {",
    "\treturn x - y * floor(x/y);",
    "}",
    "",
    "float3 mod(float3 x, float3 y) {",
    "\treturn x - y * floor(x/y);",
    "}",
    "",
    "float4 mod(float4 x, float4 y) {",
    "\treturn x - y * floor(x/y);",
    "}",
    "",
    "float2x2 float2x2FromScalar(float x) {",
    "\treturn float2x2(x, 0, 0, x);",
    "}",
    "",
    "float3x3 float3x3FromScalar(float x) {",
    "\treturn float3x3(x, 0, 0, 0, x, 0, 0, 0, x);",
    "}",
    "",
    "float4x4 float4x4FromScalar(float x) {",
    "\treturn float4x4(x, 0, 0, 0, 0, x, 0, 0, 0, 0, x, 0, 0, 0, 0, x);",
    "}",
};

std::string join(const std::vector<std::string>& xs, std::string_view sep) {
    std::string s;
    for (size_t i = 0; i < xs.size(); ++i) {
        if (i > 0) s += sep;
        s += xs[i];
    }
    return s;
}

// The "?(" results are not valid HLSL, so a type that should not reach this point shows up in the
// generated text instead of passing unnoticed.
std::string basicTypeString(BasicType t) {
    switch (t) {
    case BasicType::None: return "?(none)";
    case BasicType::Bool: return "bool";
    case BasicType::Int: return "int";
    case BasicType::Float: return "float";
    case BasicType::Vec2: return "float2";
    case BasicType::Vec3: return "float3";
    case BasicType::Vec4: return "float4";
    case BasicType::IVec2: return "int2";
    case BasicType::IVec3: return "int3";
    case BasicType::IVec4: return "int4";
    case BasicType::Mat2: return "float2x2";
    case BasicType::Mat3: return "float3x3";
    case BasicType::Mat4: return "float4x4";
    case BasicType::Array: return "?(array)";
    case BasicType::Struct: return "?(struct)";
    default: return hw::Sprintf("?(unknown type: %d)", static_cast<int>(t));
    }
}


std::string opString(Op op) {
    switch (op) {
    case Op::OpAdd: return "+";
    case Op::OpSub: return "-";
    case Op::OpNot: return "!";
    case Op::OpMul: return "*";
    case Op::OpDiv: return "/";
    case Op::OpMod: return "%";
    case Op::OpShiftLeft: return "<<";
    case Op::OpShiftRight: return ">>";
    case Op::OpLess: return "<";
    case Op::OpLessEqual: return "<=";
    case Op::OpGreater: return ">";
    case Op::OpGreaterEqual: return ">=";
    case Op::OpEqual: return "==";
    case Op::OpNotEqual: return "!=";
    case Op::OpBitAnd: return "&";
    case Op::OpBitXor: return "^";
    case Op::OpBitOr: return "|";
    case Op::OpLogicalAnd: return "&&";
    case Op::OpLogicalOr: return "||";
    default: return hw::Sprintf("?(unexpected operator: %d)", static_cast<int>(op));
    }
}

// Names missing from the table are spelled the same in both languages and pass through. The
// __texelAt entry is a marker; expr replaces the whole call before that text is used.
std::string builtinFuncString(const std::string& f) {
    static const std::map<std::string, std::string> names = {
        {"mix", "lerp"},       {"fract", "frac"},     {"inversesqrt", "rsqrt"}, {"dfdx", "ddx"},
        {"dfdy", "ddy"},       {"vec2", "float2"},    {"vec3", "float3"},       {"vec4", "float4"},
        {"ivec2", "int2"},     {"ivec3", "int3"},     {"ivec4", "int4"},        {"mat2", "float2x2"},
        {"mat3", "float3x3"},  {"mat4", "float4x4"},  {"__texelAt", "?(__texelAt)"}};
    auto it = names.find(f);
    return it == names.end() ? f : it->second;
}

// Converts an offset in dwords to a packoffset position, with four dwords to a register. Offset 6
// gives c1.z, and offset 4 gives plain c1, since the first component needs no suffix.
std::string registerPosition(int w) {
    static const char* const comps[] = {"", ".y", ".z", ".w"};
    return hw::Sprintf("c%d%s", w / 4, comps[w % 4]);
}

// Rounds up to the next register boundary: 5 becomes 8, while 4 stays 4.
int align4(int x) { return x == 0 ? 0 : (x + 3) / 4 * 4; }

// Holds the naming state for one Compile run. Both stages share one object, so a struct type gets
// the same name in each. It keeps a reference to the Program, which must outlive it.
class compileContext {
public:
    compileContext(const Program& p) : p(p), unit(p.Unit) {}

    std::map<std::string, std::string> structNames;
    // The position in this list is the number in the struct's name, so entries must keep their
    // order: Compile writes element i as "struct Si".
    std::vector<Type> structTypes;
    const Program& p;
    Unit unit;

    // Returns the name already given to a type with the same String(), or registers a new one. The
    // number is the list size before the push, so the first struct is S0 and the next distinct one
    // S1.
    std::string structName(const Type& t) {
        if (t.Main != BasicType::Struct) hw::panicf("hlsl: the given type at structName must be a struct");
        auto key = t.String();
        auto it = structNames.find(key);
        if (it != structNames.end()) return it->second;
        std::string n = hw::Sprintf("S%d", static_cast<int>(structTypes.size()));
        structNames[key] = n;
        structTypes.push_back(t);
        return n;
    }

    // Splits a type into the text before and after the variable name, because HLSL puts array
    // lengths behind the name. An array of four Vec2 gives "float2" and "[4]", which varDecl joins
    // as "float2 U0[4]". A plain struct must be handled by the caller first, as typ and varDecl
    // do; otherwise this panics.
    std::pair<std::string, std::string> typeString(const Type& t) {
        if (t.Main == BasicType::Array) {
            auto [pre, suf] = typeString(t.Sub[0]);
            return {pre + suf, hw::Sprintf("[%d]", t.Length)};
        }
        if (t.Main == BasicType::Struct) hw::panicf("hlsl: a struct is not implemented");
        return {basicTypeString(t.Main), ""};
    }

    // Used for return types, where None means void; in varDecl the same type is an error marker.
    std::pair<std::string, std::string> typ(const Type& t) {
        if (t.Main == BasicType::None) return {"void", ""};
        if (t.Main == BasicType::Struct) return {structName(t), ""};
        return typeString(t);
    }

    std::string varDecl(const Type& t, const std::string& name) {
        if (t.Main == BasicType::None) return "?(none)";
        if (t.Main == BasicType::Struct) return structName(t) + " " + name;
        auto [pre, suf] = typeString(t);
        return pre + " " + name + suf;
    }

    // One scalar literal serves vectors and matrices too, since HLSL spreads a scalar over all
    // components on assignment. For array variables, initVariable asks for the element's value and
    // assigns it item by item.
    std::string varInit(const Type& t) {
        switch (t.Main) {
        case BasicType::None: return "?(none)";
        case BasicType::Bool: return "false";
        case BasicType::Int:
        case BasicType::IVec2:
        case BasicType::IVec3:
        case BasicType::IVec4: return "0";
        case BasicType::Float:
        case BasicType::Vec2:
        case BasicType::Vec3:
        case BasicType::Vec4:
        case BasicType::Mat2:
        case BasicType::Mat3:
        case BasicType::Mat4: return "0.0";
        case BasicType::Array: {
            auto [pre, suf] = typeString(t);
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

    // Maps the flat local index to a name. With three attributes and two varyings, vertex locals 0
    // to 2 are A0 to A2, 3 is varyings.Position, 4 and 5 are varyings.M0 and M1, and 6 is l0. In
    // the fragment entry, 0 is Position, 1 and 2 are M0 and M1, and 3 is l0. An entry is
    // recognised by the address of its top block, so a copied block would get plain l names.
    std::string localVariableName(const Block& top, int n) const {
        const int a = static_cast<int>(p.Attributes.size()), v = static_cast<int>(p.Varyings.size());
        if (p.VertexFunc.Block && &top == p.VertexFunc.Block.get()) {
            if (n < a) return hw::Sprintf("A%d", n);
            if (n == a) return hw::Sprintf("%s.Position", kVaryings);
            if (n <= a + v) return hw::Sprintf("%s.M%d", kVaryings, n - a - 1);
            return hw::Sprintf("l%d", n - a - v - 1);
        }
        if (p.FragmentFunc.Block && &top == p.FragmentFunc.Block.get()) {
            if (n == 0) return hw::Sprintf("%s.Position", kVaryings);
            if (n <= v) return hw::Sprintf("%s.M%d", kVaryings, n - 1);
            return hw::Sprintf("l%d", n - v - 1);
        }
        return hw::Sprintf("l%d", n);
    }

    // Returns the prototype as a single line, or the full definition. In and out parameters share
    // one counter, which matches the l names localVariableName gives inside the body: one in and
    // one out parameter become l0 and l1.
    std::vector<std::string> function(const Func& f, bool prototype) {
        std::vector<std::string> params;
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

    // Writes the zeroing lines for a local, with its declaration when decl is set. A None type
    // yields no lines.
    std::vector<std::string> initVariable(const Block& top, const Block& b, int n, bool decl, int level) {
        std::string indent(static_cast<size_t>(level + 1), '\t');
        std::string name = localVariableName(top, n);
        Type t = p.LocalVariableType(top, b, n);
        if (t.Main == BasicType::None) return {};
        std::vector<std::string> lines;
        // HLSL cannot assign one scalar to a whole array, so each element gets its own line. A
        // declared array of two floats named l3 gives "float l3[2];", "l3[0] = 0.0;" and "l3[1] =
        // 0.0;".
        if (t.Main == BasicType::Array) {
            if (decl) lines.push_back(indent + varDecl(t, name) + ";");
            std::string z = varInit(t.Sub[0]);
            for (int i = 0; i < t.Length; ++i) lines.push_back(hw::Sprintf("%s%s[%d] = %s;", indent, name, i, z));
            return lines;
        }
        lines.push_back(hw::Sprintf("%s%s = %s;", indent, decl ? varDecl(t, name) : name, varInit(t)));
        return lines;
    }

    // Builds the text recursively. Operands are put in parentheses, so the tree's grouping
    // survives without any precedence table.
    std::string expr(const Block& top, const Expr& e) {
        switch (e.Type) {
        case ExprType::ExprConstant: return ConstantToNumberLiteral(e.Const);
        case ExprType::ExprUniform: return hw::Sprintf("U%d", e.Index);
        case ExprType::ExprTexture: return hw::Sprintf("T%d", e.Index);
        case ExprType::ExprLocal: return localVariableName(top, e.Index);
        case ExprType::ExprMember: return hw::Sprintf("M%d", e.Index);
        case ExprType::ExprBuiltin: return builtinFuncString(e.BuiltinFunc);
        case ExprType::ExprSwizzle:
            if (!IsValidSwizzling(e.Swizzling)) return hw::Sprintf("?(unexpected swizzling: %s)", e.Swizzling);
            return e.Swizzling;
        case ExprType::ExprFunc: return hw::Sprintf("F%d", e.Index);
        case ExprType::ExprUnary: {
            std::string op = (e.Op == Op::OpAdd || e.Op == Op::OpSub || e.Op == Op::OpNot)
                                 ? opString(e.Op)
                                 : hw::Sprintf("?(unexpected op: %d)", static_cast<int>(e.Op));
            return hw::Sprintf("%s(%s)", op, expr(top, e.Exprs[0]));
        }
        case ExprType::ExprBinary: {
            std::string l = expr(top, e.Exprs[0]), r = expr(top, e.Exprs[1]);
            // The operands are swapped because HLSL matrix constructors fill rows where GLSL fills
            // columns. For mat2(1, 2, 3, 4) times (1, 0), GLSL gives the first column (1, 2);
            // float2x2(1, 2, 3, 4) has (1, 2) as its first row, and mul(vector, matrix) returns
            // that row.
            if (e.Op == Op::OpMatrixMul) return hw::Sprintf("mul(%s, %s)", r, l);
            // In HLSL == compares vectors per component and gives a bool vector, so all() reduces
            // it to one value. Not equal is the negation of that: (1, 2) and (1, 3) differ in one
            // component, which is enough.
            if (e.Op == Op::OpVectorEqual) return hw::Sprintf("all((%s) == (%s))", l, r);
            if (e.Op == Op::OpVectorNotEqual) return hw::Sprintf("!all((%s) == (%s))", l, r);
            return hw::Sprintf("(%s) %s (%s)", l, opString(e.Op), r);
        }
        case ExprType::ExprConditional:
            return hw::Sprintf("(%s) ? (%s) : (%s)", expr(top, e.Exprs[0]), expr(top, e.Exprs[1]),
                               expr(top, e.Exprs[2]));
        case ExprType::ExprCall: {
            std::vector<std::string> args;
            // Element 0 of Exprs is the callee, so the arguments start at 1.
            for (size_t i = 1; i < e.Exprs.size(); ++i) args.push_back(expr(top, e.Exprs[i]));
            const Expr& callee = e.Exprs[0];
            std::string f = expr(top, callee);
            if (callee.Type == ExprType::ExprBuiltin) {
                const std::string& b = callee.BuiltinFunc;
                if ((b == "mat2" || b == "mat3" || b == "mat4") && args.size() == 1) {
                    return hw::Sprintf("%sFromScalar(%s)", f, args[0]);
                }
                // A cast replaces the constructor, which rejects a lone scalar. It spreads a
                // scalar over the components and converts a vector such as the argument of
                // ivec2(v).
                if ((b == "vec2" || b == "vec3" || b == "vec4" || b == "ivec2" || b == "ivec3" || b == "ivec4") &&
                    args.size() == 1) {
                    return hw::Sprintf("(%s)(%s)", f, args[0]);
                }
                if (b == "__texelAt") {
                    std::vector<std::string> rest(args.begin() + (args.empty() ? 0 : 1), args.end());
                    std::string tex = args.empty() ? std::string() : args[0];
                    // Sample needs the samp state, which Compile declares for texel units. Load
                    // takes no sampler: its integer coordinates drop the fraction, so 3.7 reads
                    // texel 3, and the last 0 is the mip level.
                    if (unit == UnitTexels) return hw::Sprintf("%s.Sample(samp, %s)", tex, join(rest, ", "));
                    if (unit == UnitPixels) return hw::Sprintf("%s.Load(int3(%s, 0))", tex, join(rest, ", "));
                    hw::panicf("hlsl: unexpected unit: %d", static_cast<int>(unit));
                }
                // HLSL's min and max take two arguments, so longer lists are nested from the left:
                // min(a, b, c) becomes min(min(a, b), c). A single argument is returned as it is.
                if (b == "min" || b == "max") {
                    if (args.empty()) return f + "()";
                    std::string s = args[0];
                    for (size_t i = 1; i < args.size(); ++i) s = hw::Sprintf("%s(%s, %s)", f, s, args[i]);
                    return s;
                }
                // The field exists in the pixel variant of Varyings alone, so this text compiles
                // in the pixel shader but not in the vertex shader.
                if (b == "frontfacing") return hw::Sprintf("%s.FrontFacing", kVaryings);
            }
            return hw::Sprintf("%s(%s)", f, join(args, ", "));
        }
        case ExprType::ExprSelector:
            return hw::Sprintf("(%s).%s", expr(top, e.Exprs[0]), expr(top, e.Exprs[1]));
        case ExprType::ExprIndex: return hw::Sprintf("(%s)[%s]", expr(top, e.Exprs[0]), expr(top, e.Exprs[1]));
        default: return hw::Sprintf("?(unexpected expr: %d)", static_cast<int>(e.Type));
        }
    }

    std::vector<std::string> block(const Block& top, const Block* b, int level) {
        return EmitBlock(*this, p, top, b, level);
    }

    // The vertex entry returns its varyings record.
    bool entryReturn(const Block& top, const Stmt&, const std::string& indent, std::vector<std::string>& lines) {
        // Returning false means nothing was written and the return is not handled here. The test
        // is by address, as in localVariableName.
        if (!(p.VertexFunc.Block && &top == p.VertexFunc.Block.get())) return false;
        lines.push_back(hw::Sprintf("%sreturn %s;", indent, kVaryings));
        return true;
    }
    // The zero value matches the float4 return type of PSMain.
    std::string discardReturn() const { return "return float4(0.0, 0.0, 0.0, 0.0);"; }

    // Writes the helpers and the Varyings struct. Fields and semantics must agree between the
    // stages for Direct3D to link them. FrontFacing is generated by the rasterizer, so the pixel
    // stage alone declares it, after the shared fields.
    std::vector<std::string> prelude(bool pixel) {
        std::vector<std::string> lines(std::begin(kHelpers), std::end(kHelpers));
        lines.push_back("");
        lines.push_back("struct Varyings {");
        lines.push_back("\tfloat4 Position : SV_POSITION;");
        for (size_t i = 0; i < p.Varyings.size(); ++i) {
            int n = static_cast<int>(i);
            // The first two varyings have fixed types and semantics. M1 already uses COLOR0, so
            // later ones count from n - 1: M2 is COLOR1.
            if (i == 0) lines.push_back(hw::Sprintf("\tfloat2 M%d : TEXCOORD;", n));
            else if (i == 1) lines.push_back(hw::Sprintf("\tfloat4 M%d : COLOR0;", n));
            else if (p.Varyings[i].Main == BasicType::Vec4) lines.push_back(hw::Sprintf("\tfloat4 M%d : COLOR%d;", n, n - 1));
            else
                lines.push_back(hw::Sprintf("\t?(unexpected type: %s) M%d : COLOR%d;", p.Varyings[i].String(), n, n - 1));
        }
        if (pixel) lines.push_back("\tbool FrontFacing : SV_IsFrontFace;");
        lines.push_back("};");
        return lines;
    }

    // Prototypes for the whole list come before the first definition, so functions may call each
    // other in any order. Writing a signature or body can also register struct types, which is why
    // the struct text is built after this has run for both stages.
    void functions(std::vector<std::string>& lines, const std::vector<const Func*>& fs) {
        if (fs.empty()) return;
        lines.push_back("");
        for (const Func* f : fs) lines.push_back(function(*f, true)[0]);
        for (const Func* f : fs) {
            if (!lines.back().empty()) lines.push_back("");
            auto def = function(*f, false);
            lines.insert(lines.end(), def.begin(), def.end());
        }
    }
};

// Fills in the struct definitions and tidies blank lines. With no structs the placeholder becomes
// an empty line, which the collapsing step below absorbs.
std::string finish(const std::string& text, const std::string& structs) {
    std::string s;
    // Replace every "{{.Structs}}" line.
    size_t start = 0;
    std::vector<std::string> lines;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        lines.push_back(line == "{{.Structs}}" ? structs : line);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    s = join(lines, "\n");
    std::string out;
    // A run of two or more newlines becomes exactly two, so sections are never more than one blank
    // line apart.
    for (size_t i = 0; i < s.size();) {
        if (s[i] == '\n') {
            size_t j = i;
            while (j < s.size() && s[j] == '\n') ++j;
            out += (j - i >= 2) ? "\n\n" : "\n";
            i = j;
        } else {
            out += s[i++];
        }
    }
    auto ws = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
    // Outer whitespace is trimmed so that the text ends in exactly one newline.
    size_t a = 0, b = out.size();
    while (a < b && ws(out[a])) ++a;
    while (b > a && ws(out[b - 1])) --b;
    return out.substr(a, b - a) + "\n";
}

}  // namespace

// Follows HLSL constant buffer packing: a vector may not cross a four-dword register, while
// matrices and arrays start on a new one. The result has one offset per uniform, in the same
// order. Float, Vec3, Vec2 gives 0, 1, 4, because the first two fill register c0.
std::vector<int> UniformVariableOffsetsInDwords(const Program& p) {
    std::vector<int> offsets;
    int h = 0;
    // A matrix takes one register per vector, but the last is counted up to its used part: Mat2 is
    // 4 + 2 = 6 and Mat3 is 4 + 4 + 3 = 11. A Float after a Mat2 at 0 therefore lands at 6, inside
    // the second register.
    auto matWords = [](const Type& t) {
        switch (t.Main) {
        case BasicType::Mat2: return 6;
        case BasicType::Mat3: return 11;
        case BasicType::Mat4: return 16;
        default: return t.DwordCount();
        }
    };
    for (const auto& u : p.Uniforms) {
        switch (u.Main) {
        case BasicType::Bool:
        case BasicType::Int:
        case BasicType::Float: offsets.push_back(h), h += 1; break;
        case BasicType::Vec2:
        case BasicType::IVec2:
            // Two dwords fit from positions 0, 1 and 2 of a register, so just position 3 forces a
            // move. For three dwords, positions 2 and 3 do.
            if (h % 4 == 3) h = align4(h);
            offsets.push_back(h), h += 2;
            break;
        case BasicType::Vec3:
        case BasicType::IVec3:
            if (h % 4 >= 2) h = align4(h);
            offsets.push_back(h), h += 3;
            break;
        case BasicType::Vec4:
        case BasicType::IVec4:
            h = align4(h);
            offsets.push_back(h), h += 4;
            break;
        case BasicType::Mat2:
        case BasicType::Mat3:
        case BasicType::Mat4:
            h = align4(h);
            offsets.push_back(h), h += matWords(u);
            break;
        case BasicType::Array: {
            h = align4(h);
            offsets.push_back(h);
            int n = matWords(u.Sub[0]);
            // Elements are padded to whole registers except the last, whose free dwords stay open
            // to the next uniform. Three floats take 2 * 4 + 1 = 9 dwords, and two Mat2 take 8 + 6
            // = 14.
            h += (u.Length - 1) * align4(n) + n;
            break;
        }
        case BasicType::Struct: hw::panicf("hlsl: offset for a struct is not implemented yet");
        default: hw::panicf("hlsl: unexpected type: %s", u.String());
        }
    }
    return offsets;
}

// The order matters: both stages must be written in full before the struct definitions are
// collected, and finish runs last.
Result Compile(const Program& p) {
    const std::vector<int> offsets = UniformVariableOffsetsInDwords(p);
    compileContext c(p);
    std::vector<std::string> vs = c.prelude(false), ps = c.prelude(true);
    Result r;
    // The preludes are stored before globals and functions are appended to the same line lists.
    r.VertexPrelude = join(vs, "\n");
    r.PixelPrelude = join(ps, "\n");

    std::vector<std::string> globals = {"", "{{.Structs}}"};
    if (!p.Uniforms.empty()) {
        globals.push_back("");
        globals.push_back("cbuffer Uniforms : register(b0) {");
        for (size_t i = 0; i < p.Uniforms.size(); ++i) {
            // Explicit positions tie the buffer layout to the offsets computed above; a uniform at
            // dword 4 is written with packoffset(c1).
            globals.push_back(hw::Sprintf("\t%s : packoffset(%s);",
                                          c.varDecl(p.Uniforms[i], hw::Sprintf("U%d", static_cast<int>(i))),
                                          registerPosition(offsets[i])));
        }
        globals.push_back("}");
    }
    if (p.TextureCount > 0) {
        globals.push_back("");
        for (int i = 0; i < p.TextureCount; ++i) globals.push_back(hw::Sprintf("Texture2D T%d : register(t%d);", i, i));
        if (p.Unit == UnitTexels) globals.push_back("SamplerState samp : register(s0);");
    }
    vs.insert(vs.end(), globals.begin(), globals.end());
    ps.insert(ps.end(), globals.begin(), globals.end());

    // Without an entry block there is nothing to trace calls from, so each function of the program
    // is written.
    auto allFuncs = [&]() {
        std::vector<const Func*> fs;
        for (const auto& f : p.Funcs) fs.push_back(&f);
        return fs;
    };
    c.functions(vs, p.VertexFunc.Block ? p.ReachableFuncsFromBlock(*p.VertexFunc.Block) : allFuncs());
    if (p.VertexFunc.Block && !p.VertexFunc.Block->Stmts.empty()) {
        std::vector<std::string> inputs;
        for (size_t i = 0; i < p.Attributes.size(); ++i) {
            int n = static_cast<int>(i);
            // The first three attributes have fixed types and semantics. A2 takes COLOR0, so later
            // ones count from n - 2: A3 is COLOR1.
            if (i == 0) inputs.push_back(hw::Sprintf("float2 A%d : POSITION", n));
            else if (i == 1) inputs.push_back(hw::Sprintf("float2 A%d : TEXCOORD", n));
            else if (i == 2) inputs.push_back(hw::Sprintf("float4 A%d : COLOR0", n));
            else if (p.Attributes[i].Main == BasicType::Vec4) inputs.push_back(hw::Sprintf("float4 A%d : COLOR%d", n, n - 2));
            else inputs.push_back(hw::Sprintf("?(unexpected type: %s) A%d : COLOR%d", p.Attributes[i].String(), n, n - 2));
        }
        vs.push_back("");
        vs.push_back("Varyings VSMain(" + join(inputs, ", ") + ") {");
        vs.push_back(hw::Sprintf("\tVaryings %s;", kVaryings));
        auto body = c.block(*p.VertexFunc.Block, p.VertexFunc.Block.get(), 0);
        vs.insert(vs.end(), body.begin(), body.end());
        std::string ret = hw::Sprintf("\treturn %s;", kVaryings);
        // The body may already end in this return, written by entryReturn. The comparison is on
        // the exact text, so a return inside a nested block, with deeper indentation, does not
        // count and the final one is still added.
        if (vs.back() != ret) vs.push_back(ret);
        vs.push_back("}");
    }
    c.functions(ps, p.FragmentFunc.Block ? p.ReachableFuncsFromBlock(*p.FragmentFunc.Block) : allFuncs());
    if (p.FragmentFunc.Block && !p.FragmentFunc.Block->Stmts.empty()) {
        ps.push_back("");
        ps.push_back(hw::Sprintf("float4 PSMain(Varyings %s) : SV_TARGET {", kVaryings));
        auto body = c.block(*p.FragmentFunc.Block, p.FragmentFunc.Block.get(), 0);
        ps.insert(ps.end(), body.begin(), body.end());
        ps.push_back("}");
    }
    std::string structs;
    // Both shaders receive the same definitions, including structs that just one of them uses.
    // Member names follow the M numbering that expr writes for member access.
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
    r.Vertex = finish(join(vs, "\n"), structs);
    r.Pixel = finish(join(ps, "\n"), structs);
    return r;
}

}  // namespace drovik::shaderir::hlsl
