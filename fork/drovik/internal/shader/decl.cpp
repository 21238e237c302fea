// Compile, the unit directive, top-level declarations and scopes.

#include <cmath>
#include <limits>
#include <set>

#include "fork/drovik/internal/shader/shader.hpp"
#include "fork/drovik/internal/shader/state.hpp"
#include "internal/core/format.hpp"
#include "internal/core/panic.hpp"

namespace drovik::shader {

// Counts the variables of this block and of each block around it. Uniforms are not among them:
// parseDecl stores those in the program instead of the global block's vars.
int block::totalLocalVariableCount() const {
    return static_cast<int>(vars.size()) + (outer ? outer->totalLocalVariableCount() : 0);
}

// Searches from the innermost block outward, so an inner variable hides an outer one of the same
// name. The outputs are written only when the name is found.
bool block::findLocalVariable(const std::string& name, bool markUsed, int& index, Type& t) {
    if (name.empty() || name == "_") hw::panicf("shader: variable name must be non-empty and non-underscore");
    int base = outer ? outer->totalLocalVariableCount() : 0;
    for (size_t i = 0; i < vars.size(); ++i) {
        if (vars[i].name != name) continue;
        if (markUsed) unusedVars.erase(static_cast<int>(i));
        // Numbers run on from the enclosing blocks. If those hold 3 variables, the second one
        // declared here has index 4.
        index = base + static_cast<int>(i);
        t = vars[i].typ;
        return true;
    }
    return outer && outer->findLocalVariable(name, markUsed, index, t);
}

// Follows the same inner-to-outer order as findLocalVariable and gives null when no block has the
// name. The pointer refers into a block's own list, so use it before more constants are added
// there.
const constant* block::findConstant(const std::string& name) const {
    if (name.empty() || name == "_") hw::panicf("shader: constant name must be non-empty and non-underscore");
    for (const auto& c : consts) {
        if (c.name == name) return &c;
    }
    return outer ? outer->findConstant(name) : nullptr;
}

void compileState::addError(ast::Pos p, const std::string& msg) {
    if (p.Line == 0) errs.push_back("-: " + msg);
    else errs.push_back(hw::Sprintf("%d:%d: %s", p.Line, p.Col, msg));
}

// The type a variable gets when it is declared without one and its value is an untyped constant,
// so `var x = 1` makes an int. Other kinds of constant give an empty type.
Type toDefaultType(const Constant& c) {
    switch (c.Kind()) {
    case ConstKind::Bool: return MakeType(BasicType::Bool);
    case ConstKind::Int: return MakeType(BasicType::Int);
    case ConstKind::Float: return MakeType(BasicType::Float);
    default: return Type{};
    }
}

// Tests the conversion by doing it: an unknown result means the constant has no integer form.
bool canTruncateToInteger(const Constant& c) { return ToInt(c).IsKnown(); }
bool canTruncateToFloat(const Constant& c) { return ToFloat(c).IsKnown(); }

bool canAssign(const Type& t, const Type& v, const Constant& c) {
    if (t.Equal(v)) return true;
    if (!c.IsKnown()) return false;
    // Only a constant that has no type yet may adapt to the target. A constant already typed int
    // is therefore refused for a float variable, although its value would fit.
    if (v.Main != BasicType::None) return false;
    switch (t.Main) {
    case BasicType::Bool: return c.Kind() == ConstKind::Bool;
    case BasicType::Int: return canTruncateToInteger(c);
    case BasicType::Float: return canTruncateToFloat(c);
    default: return false;
    }
}

// Reads the raw text, since the directive is a comment to the language. Without a directive the
// unit is texels. A line that does not have the exact form is passed over as an ordinary comment,
// while a well-formed line with an unknown value is an error.
hw::Result<Unit> ParseCompilerDirectives(std::string_view src) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; };
    Unit unit = UnitTexels;
    bool seen = false;
    size_t start = 0;
    // The bound includes the end of the text, so the empty line after a final newline is handled
    // as well; substr accepts that position.
    while (start <= src.size()) {
        size_t end = src.find('\n', start);
        std::string_view line = src.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // An overlong line ends the scan, so directives after it have no effect and the unit found
        // so far is returned.
        if (line.size() > 65536) break;
        size_t i = 0;
        while (i < line.size() && blank(line[i])) ++i;
        constexpr std::string_view kDirective = "//zemt:unit";
        // Only blanks may come before the directive, so one that follows code on the same line
        // does not count.
        if (line.substr(i, kDirective.size()) == kDirective) {
            size_t j = i + kDirective.size();
            size_t ws = j;
            while (j < line.size() && space(line[j])) ++j;
            size_t vs = j;
            while (j < line.size() && !blank(line[j])) ++j;
            std::string_view value = line.substr(vs, j - vs);
            size_t k = j;
            while (k < line.size() && blank(line[k])) ++k;
            // Needs a gap before the value and nothing but blanks after it. Both
            // "//zemt:unitpixels" and "//zemt:unit pixels please" are therefore ignored without an
            // error.
            if (vs > ws && !value.empty() && k == line.size()) {
                // A second directive fails even when it repeats the same value.
                if (seen) return hw::Fail(hw::Error("shader: at most one //zemt:unit can exist in a shader"));
                seen = true;
                if (value == "pixels") unit = UnitPixels;
                else if (value == "texels") unit = UnitTexels;
                else return hw::Fail(hw::Error(hw::Sprintf("shader: invalid value for //zemt:unit: %s", value)));
            }
        }
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return unit;
}

// The directive is read before the syntax, so a bad unit is reported alone, ahead of any syntax
// errors.
hw::Result<std::unique_ptr<Program>> Compile(std::string_view source, std::string_view vertexEntry,
                                             std::string_view fragmentEntry, int textureCount) {
    auto unit = ParseCompilerDirectives(source);
    if (!unit) return hw::Fail(unit.error());
    auto file = ast::Parse(source);
    if (!file) return hw::Fail(file.error());
    return CompileFile(*file, source, *unit, vertexEntry, fragmentEntry, textureCount);
}

// Takes a tree that is already parsed. The source text is used only for the hash and the unit is
// taken as given, so the caller must pass values that belong to this tree.
hw::Result<std::unique_ptr<Program>> CompileFile(const ast::File& file, std::string_view source, Unit unit,
                                                 std::string_view vertexEntry, std::string_view fragmentEntry,
                                                 int textureCount) {
    compileState cs;
    cs.vertexEntry = std::string(vertexEntry);
    cs.fragmentEntry = std::string(fragmentEntry);
    cs.unit = unit;
    cs.ir->SourceHash = CalcSourceHash(source);
    cs.parse(file);
    // The error list alone decides failure, because parse returns nothing and simply stops early.
    // All messages are joined into one, a line for each.
    if (!cs.errs.empty()) {
        std::string msg;
        for (size_t i = 0; i < cs.errs.size(); ++i) {
            if (i > 0) msg += "\n";
            msg += cs.errs[i];
        }
        return hw::Fail(hw::Error(msg));
    }
    cs.ir->TextureCount = textureCount;
    // The explicit move is needed because ir is a member of a local object, which a return
    // statement does not move by itself.
    return std::move(cs.ir);
}

// Works in a fixed order: package-level declarations, then all function signatures, then the
// bodies. A body can therefore use a uniform, constant or function that is declared further down
// in the source.
void compileState::parse(const ast::File& f) {
    ir->Unit = unit;
    // Package-level declarations other than functions.
    for (const auto& d : f.Decls) {
        if (d->IsFunc) continue;
        StmtResult r = parseDecl(global, "", *d);
        if (!r.ok) return;
        for (auto& s : r.stmts) global.ir->Stmts.push_back(std::move(s));
    }
    // Uniforms whose names begin with "__" come first.
    {
        std::vector<std::string> names;
        std::vector<Type> types;
        // Two passes keep the source order within each group: A, __B, C, __D becomes __B, __D, A,
        // C. Names and types are matched by position, so they move together. This comes before the
        // bodies are parsed, so the order no longer changes once they are.
        for (int pass = 0; pass < 2; ++pass) {
            for (size_t i = 0; i < ir->UniformNames.size(); ++i) {
                bool reserved = ir->UniformNames[i].starts_with("__");
                if (reserved == (pass == 0)) {
                    names.push_back(ir->UniformNames[i]);
                    types.push_back(ir->Uniforms[i]);
                }
            }
        }
        ir->UniformNames = std::move(names);
        ir->Uniforms = std::move(types);
    }
    // Signatures.
    std::vector<variable> vsIn, vsOut, fsIn, fsOut;
    Type fsRet;
    bool haveVS = false, haveFS = false;
    for (const auto& d : f.Decls) {
        if (!d->IsFunc) continue;
        const std::string& name = d->FuncName.Text;
        for (const auto& fn : funcs) {
            if (fn.name == name) {
                addError(d->P, hw::Sprintf("redeclared function: %s", name));
                return;
            }
        }
        std::vector<variable> in, out;
        Type ret;
        parseFuncParams(global, *d, in, out, ret);
        if (name == vertexEntry) {
            vsIn = in, vsOut = out, haveVS = true;
        } else if (name == fragmentEntry) {
            fsIn = in, fsOut = out, fsRet = ret, haveFS = true;
        } else {
            // Registers the signature with an empty block so that other bodies can call the
            // function before its own body is parsed. parseDecl fills in the rest later. Entry
            // points are kept out of this list.
            function fn;
            fn.name = name;
            // The index is the position in funcs, and the last loop of this method copies funcs to
            // the program in the same order, so the two agree.
            fn.ir.Index = static_cast<int>(funcs.size());
            for (auto& v : in) fn.ir.InParams.push_back(v.typ);
            for (auto& v : out) fn.ir.OutParams.push_back(v.typ);
            fn.ir.Return = ret;
            fn.ir.Block = std::make_shared<Block>();
            funcs.push_back(std::move(fn));
        }
    }
    // Vertex results feed fragment parameters by position, the first being the position value. The
    // fragment may take fewer parameters than there are results. If either list is empty, there is
    // nothing to compare and this whole group of checks is skipped.
    if (!vsOut.empty() && !fsIn.empty()) {
        for (size_t i = 0; i < vsOut.size() && i < fsIn.size(); ++i) {
            if (!vsOut[i].typ.Equal(fsIn[i].typ)) {
                addError({}, hw::Sprintf("fragment argument %s must be %s but was %s", fsIn[i].name,
                                         vsOut[i].typ.String(), fsIn[i].typ.String()));
            }
        }
        if (vsOut[0].typ.Main != BasicType::Vec4) {
            addError({}, "vertex entry point must have at least one returning vec4 value for a position");
        }
        // parseFuncParams turns a single unnamed result into the return type and leaves the list
        // empty. A fragment entry with a named result therefore ends up here, even if that result
        // is a vec4.
        if (!fsOut.empty() || fsRet.Main != BasicType::Vec4) {
            addError({}, "fragment entry point must have one returning vec4 value for a color");
        }
        // Extra inputs would have no source and would collide with the
        // numbers of the entry's own variables.
        if (fsIn.size() > vsOut.size()) {
            addError({}, hw::Sprintf("fragment entry point has %d parameters but the vertex entry point has %d results",
                                     static_cast<int>(fsIn.size()), static_cast<int>(vsOut.size())));
        }
    }
    (void)haveVS, (void)haveFS;
    if (!errs.empty()) return;
    for (auto& v : vsIn) ir->Attributes.push_back(v.typ);
    // Starts at 1 because the first result is the position, not a varying. Results vec4, vec2,
    // float give the varyings vec2, float. parseFunc reads this list for the fragment entry, so it
    // must be filled before the bodies are parsed.
    for (size_t i = 1; i < vsOut.size(); ++i) ir->Varyings.push_back(vsOut[i].typ);
    // Bodies.
    for (const auto& d : f.Decls) {
        if (!d->IsFunc) continue;
        StmtResult r = parseDecl(global, d->FuncName.Text, *d);
        if (!r.ok) return;
    }
    if (!errs.empty()) return;
    // Copied last, when each function has its real body in place of the empty block from the
    // signature pass.
    for (auto& fn : funcs) ir->Funcs.push_back(fn.ir);
}

// Handles one declaration, either for the global block or inside a function. Constants, types and
// variables go straight into the block; the returned statements are the code needed to set initial
// values.
StmtResult compileState::parseDecl(block& b, const std::string& funcName, const ast::Decl& d) {
    StmtResult res;
    if (d.IsFunc) {
        function fn;
        if (!parseFunc(b, d, fn)) return {};
        const std::string& name = d.FuncName.Text;
        if (name == vertexEntry) {
            ir->VertexFunc.Block = fn.ir.Block;
        } else if (name == fragmentEntry) {
            ir->FragmentFunc.Block = fn.ir.Block;
        } else {
            for (auto& f : funcs) {
                if (f.name == name) {
                    // parseFunc builds a fresh function and does not set its index, so the number
                    // from the signature pass is saved and put back. Calls would otherwise point
                    // to the wrong function.
                    int idx = f.ir.Index;
                    f.ir = fn.ir;
                    f.ir.Index = idx;
                }
            }
        }
        res.ok = true;
        return res;
    }
    if (d.Tok == "import") {
        addError(d.P, "import is forbidden");
        // Counts as handled although an error was recorded, so parsing goes on and later mistakes
        // are reported too.
        res.ok = true;
        return res;
    }
    if (d.Tok == "type") {
        for (const auto& s : d.Specs) {
            Type t;
            if (!parseType(b, funcName, *s.Type, t)) return {};
            for (const auto& ty : b.types) {
                if (ty.name == s.Names[0].Text) {
                    addError(s.Names[0].P, hw::Sprintf("%s redeclared in this block", s.Names[0].Text));
                    return {};
                }
            }
            // Added after its own type has been parsed, so a later spec in the same declaration
            // can use the name but the type cannot refer to itself.
            b.types.push_back({s.Names[0].Text, t});
        }
        res.ok = true;
        return res;
    }
    if (d.Tok == "const") {
        for (const auto& s : d.Specs) {
            std::vector<constant> cs;
            if (!parseConstant(b, funcName, s, cs)) return {};
            // The constants of one spec join the block together, after all its values are parsed.
            // Later specs can use them, but a value in the same spec cannot.
            for (auto& c : cs) b.consts.push_back(std::move(c));
        }
        res.ok = true;
        return res;
    }
    // "var"
    for (const auto& s : d.Specs) {
        std::vector<variable> vars;
        std::vector<Expr> inits;
        std::vector<Stmt> stmts;
        if (!parseVariable(b, funcName, s, vars, inits, stmts)) return {};
        // At package level a variable is a uniform: it goes into the program's lists rather than
        // the block, and may not have an initial value.
        if (&b == &global) {
            if (!inits.empty()) {
                addError(s.Names[0].P, "a uniform variable cannot have initial values");
                return {};
            }
            for (size_t i = 0; i < vars.size(); ++i) {
                const std::string& name = vars[i].name;
                // A uniform must begin with an ASCII capital letter or with two underscores. The
                // loop goes on after this error, so each badly named variable in the spec is
                // reported.
                if (!name.starts_with("__") && !(name[0] >= 'A' && name[0] <= 'Z')) {
                    addError(s.Names[i].P, hw::Sprintf("global variables must be exposed: %s", name));
                }
                for (const auto& u : ir->UniformNames) {
                    if (u == name) {
                        addError(s.Names[0].P, hw::Sprintf("%s redeclared in this block", name));
                        return {};
                    }
                }
                ir->UniformNames.push_back(name);
                ir->Uniforms.push_back(vars[i].typ);
            }
            continue;
        }
        // Taken before the new variables are added, so it is the index of the first of them. With
        // 3 variables in scope, `var a, b = 1, 2` assigns to locals 3 and 4.
        int base = b.totalLocalVariableCount();
        for (size_t i = 0; i < vars.size(); ++i) {
            // The key is the slot the variable is about to take. A "_" also takes a slot, which
            // keeps the numbering in step, but it is not reported as unused.
            if (vars[i].name != "_") b.unusedVars[static_cast<int>(b.vars.size())] = d.P;
            b.vars.push_back(vars[i]);
        }
        // Statements that compute the initial values come first, since the assignments below use
        // their results.
        for (auto& st : stmts) res.stmts.push_back(std::move(st));
        for (size_t i = 0; i < inits.size(); ++i) {
            Stmt st;
            st.Type = StmtType::StmtAssign;
            st.Exprs = {localExpr(base + static_cast<int>(i)), inits[i]};
            res.stmts.push_back(std::move(st));
        }
    }
    res.ok = true;
    return res;
}

// Checks one spec and gives back its variables, initial values and helper statements without
// adding anything to the block; that is left to parseDecl. A type mismatch is recorded and the
// work goes on, while a wrong count or a duplicate name stops it.
bool compileState::parseVariable(block& b, const std::string& funcName, const ast::Spec& s,
                                 std::vector<variable>& vars, std::vector<Expr>& inits, std::vector<Stmt>& stmts) {
    const ast::Pos at = s.Names[0].P;
    size_t nn = s.Names.size(), nv = s.Values.size();
    // Three forms are allowed: no values, one value for each name, or a single value that yields a
    // result for each name.
    if (nv != 0 && nv != 1 && nv != nn) {
        addError(at, "the numbers of lhs and rhs don't match");
        return false;
    }
    Type declared;
    bool hasType = false;
    if (s.Type) {
        if (!parseType(b, funcName, *s.Type, declared)) return false;
        hasType = true;
    }
    // Finds the result types of a call to a function declared in the source, using the signature
    // pass. It gives false for anything else, such as a plain expression or a name not in funcs.
    auto userCallTypes = [&](const ast::Node& v, std::vector<Type>& types) {
        if (v.Kind != ast::NodeKind::Call || !v.X || v.X->Kind != ast::NodeKind::Ident) return false;
        for (const auto& f : funcs) {
            if (f.name != v.X->Text) continue;
            types = f.ir.OutParams;
            if (f.ir.Return.Main != BasicType::None) types.push_back(f.ir.Return);
            return true;
        }
        return false;
    };
    std::vector<Expr> multi;
    std::vector<Type> multiTypes;
    for (size_t i = 0; i < nn; ++i) {
        const std::string& name = s.Names[i].Text;
        Type t = declared;
        // Also covers one name with one value, so the branch below sees a single value only when
        // there are several names.
        if (nv == nn) {
            ExprResult r = parseExpr(b, funcName, *s.Values[i], true);
            if (!r.ok) return false;
            std::vector<Type> types = r.types;
            if (!hasType) {
                std::vector<Type> ut;
                if (userCallTypes(*s.Values[i], ut)) types = ut;
                if (types.size() > 1) addError(at, "the numbers of lhs and rhs don't match");
                if (types.empty()) {
                    addError(at, "the value has no value to assign");
                    return false;
                }
                // The type comes from the value when none is declared. An untyped constant has no
                // type to give, so its default type is used instead.
                t = types[0];
                if (t.Main == BasicType::None && !r.exprs.empty()) t = toDefaultType(r.exprs[0].Const);
            }
            if (r.exprs.empty()) {
                addError(at, "the value has no value to assign");
                return false;
            }
            for (size_t k = 0; k < r.types.size(); ++k) {
                if (!canAssign(t, r.types[k], r.exprs[k].Const)) {
                    addError(at, hw::Sprintf("cannot use type %s as type %s in variable declaration",
                                             r.types[k].String(), t.String()));
                }
            }
            // Fit an untyped constant to the variable's type.
            Expr init = r.exprs[0];
            if (init.Const.IsKnown()) {
                // Changes the stored constant as well as allowing it: `var x float = 1` keeps a
                // float 1 rather than an integer 1.
                if (t.Main == BasicType::Int && canTruncateToInteger(init.Const)) init.Const = ToInt(init.Const);
                if (t.Main == BasicType::Float && canTruncateToFloat(init.Const)) init.Const = ToFloat(init.Const);
            }
            inits.push_back(std::move(init));
            for (auto& st : r.stmts) stmts.push_back(std::move(st));
        } else if (nv == 1) {
            // The value is parsed only once, on the first name, so its statements are added once.
            // Later names take their share from multi and multiTypes.
            if (i == 0) {
                ExprResult r = parseExpr(b, funcName, *s.Values[0], true);
                if (!r.ok) return false;
                std::vector<Type> ut;
                // Without a declared type, only a call to a source function with exactly as many
                // results as names is accepted. With a declared type, the count of expressions
                // below is the test.
                if (!hasType && (!userCallTypes(*s.Values[0], ut) || ut.size() != nn)) {
                    addError(at, "the numbers of lhs and rhs don't match");
                    return false;
                }
                if (r.exprs.size() != nn) {
                    addError(at, "the numbers of lhs and rhs don't match");
                    return false;
                }
                multi = r.exprs;
                multiTypes = r.types;
                for (auto& st : r.stmts) stmts.push_back(std::move(st));
            }
            if (!hasType) {
                t = multiTypes[i];
                if (t.Main == BasicType::None) t = toDefaultType(multi[i].Const);
            }
            if (!canAssign(t, multiTypes[i], multi[i].Const)) {
                addError(at, hw::Sprintf("cannot use type %s as type %s in variable declaration",
                                         multiTypes[i].String(), t.String()));
            }
            inits.push_back(multi[i]);
        }
        if (name != "_") {
            // Looks in this block only, so a nested block may reuse an outer name. Parameters and
            // named results live in the function's top block, so a variable declared directly
            // there cannot reuse theirs.
            for (const auto& v : b.vars) {
                if (v.name == name) {
                    addError(at, hw::Sprintf("duplicated local variable name: %s", name));
                    return false;
                }
            }
            // The names of this spec are not in the block yet, so they must be compared with each
            // other as well. "_" skips all these checks and may be repeated.
            for (size_t k = 0; k < i; ++k) {
                if (s.Names[k].Text == name) {
                    addError(at, hw::Sprintf("duplicated local variable name: %s", name));
                    return false;
                }
            }
            for (const auto& c : b.consts) {
                if (c.name == name) {
                    addError(at, hw::Sprintf("duplicated local constant/variable name: %s", name));
                    return false;
                }
            }
        }
        // Not visible in the block until parseDecl adds it, so in `var x = x` the value refers to
        // an outer x.
        vars.push_back({name, t, false});
    }
    return true;
}

// Unlike variables, each constant needs a value of its own; one value cannot supply several names.
// Errors point to the first name of the spec.
bool compileState::parseConstant(block& b, const std::string& funcName, const ast::Spec& s,
                                 std::vector<constant>& out) {
    const ast::Pos at = s.Names[0].P;
    Type declared;
    if (s.Type && !parseType(b, funcName, *s.Type, declared)) return false;
    if (s.Values.size() < s.Names.size()) {
        addError(at, "missing init expr for const declaration");
        return false;
    }
    if (s.Values.size() > s.Names.size()) {
        addError(at, "extra init expr");
        return false;
    }
    for (size_t i = 0; i < s.Names.size(); ++i) {
        const std::string& name = s.Names[i].Text;
        for (const auto& c : b.consts) {
            if (c.name == name) {
                addError(at, hw::Sprintf("duplicated local constant name: %s", name));
                return false;
            }
        }
        for (const auto& v : b.vars) {
            if (v.name == name) {
                addError(at, hw::Sprintf("duplicated local constant/variable name: %s", name));
                return false;
            }
        }
        ExprResult r = parseExpr(b, funcName, *s.Values[i], false);
        if (!r.ok) return false;
        // A value that needs statements to compute it, or that yields more than one result, cannot
        // be a constant.
        if (!r.stmts.empty() || r.exprs.size() != 1 || r.types.size() != 1) {
            addError(at, hw::Sprintf("invalid constant expression: %s", name));
            return false;
        }
        if (r.exprs[0].Type != ExprType::ExprConstant) {
            addError(at, hw::Sprintf("constant expression must be a number but not: %s", name));
            return false;
        }
        Constant v = r.exprs[0].Const;
        Type t = r.types[0];
        if (s.Type) {
            // The value must fit the declared type and is then converted to it, so `const c float
            // = 1` is stored as a float. Without a declared type, the type of the expression is
            // kept.
            if (!canAssign(declared, r.types[0], v)) {
                addError(at, hw::Sprintf("cannot use %s as %s value in constant declaration", v.String(),
                                         declared.String()));
                return false;
            }
            t = declared;
            if (t.Main == BasicType::Int) v = ToInt(v);
            if (t.Main == BasicType::Float) v = ToFloat(v);
        }
        // A "_" constant is checked like the others but not stored, so nothing can look it up.
        if (name != "_") out.push_back({name, t, v});
    }
    return true;
}

void compileState::parseFuncParams(block& b, const ast::Decl& d, std::vector<variable>& in,
                                   std::vector<variable>& out, Type& ret) {
    for (const auto& f : d.Params) {
        Type t;
        if (!parseType(b, d.FuncName.Text, *f.Type, t)) return;
        for (const auto& n : f.Names) in.push_back({n.Text, t, false});
        // An unnamed parameter still takes one place, which keeps the positions and count right
        // for callers.
        if (f.Names.empty()) in.push_back({"", t, false});
    }
    for (const auto& f : d.Results) {
        Type t;
        if (!parseType(b, d.FuncName.Text, *f.Type, t)) return;
        if (f.Names.empty()) out.push_back({"", t, false});
        for (const auto& n : f.Names) out.push_back({n.Text, t, false});
    }
    // A single unnamed result becomes the return type; named, multiple and array results stay in
    // out. So `(float)` gives a return type and `(a float)` an out parameter. The vertex entry is
    // exempt, so that its position is always found at out[0].
    if (out.size() == 1 && out[0].name.empty() && out[0].typ.Main != BasicType::Array &&
        d.FuncName.Text != vertexEntry) {
        ret = out[0].typ;
        out.clear();
    }
}

namespace {

// One return at any depth is enough for true; it does not ask whether every path reaches a return.
bool containsReturn(const Block& b) {
    for (const auto& s : b.Stmts) {
        if (s.Type == StmtType::StmtReturn) return true;
        for (const auto& sub : s.Blocks) {
            if (sub && containsReturn(*sub)) return true;
        }
    }
    return false;
}

}  // namespace

// Parses the signature again, since this pass needs the parameter names, which the function record
// from the signature pass does not keep.
bool compileState::parseFunc(block& b, const ast::Decl& d, function& out) {
    const std::string& name = d.FuncName.Text;
    if (name == "init") {
        addError(d.P, "init function is not implemented");
        return false;
    }
    if (!d.HasBody) {
        addError(d.P, "function must have a body");
        return false;
    }
    std::vector<variable> in, outs;
    Type ret;
    parseFuncParams(b, d, in, outs, ret);
    if (name == fragmentEntry) {
        if (in.empty()) in.push_back({"_", MakeType(BasicType::Vec4), false});
        // Adds unnamed inputs for the position and the varyings that the fragment entry left out,
        // so its own variables are numbered after all of them. With 1 parameter and 2 varyings,
        // two are added, and the first local variable is number 3.
        for (size_t i = in.size() - 1; i < ir->Varyings.size(); ++i) in.push_back({"_", ir->Varyings[i], false});
    }
    bool ok = false;
    auto top = parseBlock(b, name, d.Body, in, outs, ret, true, ok);
    if (!ok) return false;
    // A function with results must return somewhere, even when the results are named.
    if ((!outs.empty() || ret.Main != BasicType::None) && !containsReturn(*top->ir)) {
        addError(d.P, hw::Sprintf("function %s must have a return statement but not", name));
        return false;
    }
    out.name = name;
    for (auto& v : in) out.ir.InParams.push_back(v.typ);
    for (auto& v : outs) out.ir.OutParams.push_back(v.typ);
    out.ir.Return = ret;
    out.ir.Block = top->ir;
    return true;
}

// Parses a function body or a nested block. A block directly under the global one is a function
// body, and only that one receives the parameters and results as variables; nested blocks find
// them through outer.
std::unique_ptr<block> compileState::parseBlock(block& outer, const std::string& funcName,
                                                const std::vector<ast::StmtP>& stmts, const std::vector<variable>& in,
                                                const std::vector<variable>& out, const Type& ret, bool checkUnused,
                                                bool& ok) {
    auto nb = std::make_unique<block>();
    nb->outer = &outer;
    bool top = &outer == &global;
    size_t own = 0;
    if (top) {
        for (const auto& v : in) nb->vars.push_back(v);
        for (const auto& v : out) nb->vars.push_back(v);
        // Marks where the block's own variables begin. The parameters and results before it are
        // left out of LocalVars, as they are already part of the signature.
        own = nb->vars.size();
    }
    // The number of the first variable declared here. With 2 inputs and 1 result it is 3 for the
    // function body; for a nested block it is just the count of what encloses it.
    nb->ir->LocalVarIndexOffset = outer.totalLocalVariableCount() + static_cast<int>(own);
    auto finish = [&]() {
        for (size_t i = own; i < nb->vars.size(); ++i) {
            // A loop counter keeps its slot with an empty type. Dropping it would shift the
            // numbers of all variables after it.
            nb->ir->LocalVars.push_back(nb->vars[i].forLoopCounter ? Type{} : nb->vars[i].typ);
        }
    };
    // Named results can be read or returned before anything is assigned to them, so they are
    // initialised at the start of the body. They follow the inputs: with 2 inputs the first result
    // is variable 2.
    if (top && !out.empty() && !out[0].name.empty()) {
        for (size_t i = 0; i < out.size(); ++i) {
            Stmt st;
            st.Type = StmtType::StmtInit;
            st.InitIndex = static_cast<int>(in.size() + i);
            nb->ir->Stmts.push_back(std::move(st));
        }
    }
    for (const auto& s : stmts) {
        StmtResult r = parseStmt(*nb, funcName, *s, in, out, ret);
        if (!r.ok) {
            // Run on failure too, so that the returned block lists its variables in either case.
            finish();
            ok = false;
            return nb;
        }
        for (auto& st : r.stmts) nb->ir->Stmts.push_back(std::move(st));
    }
    ok = true;
    // Checked only after the last statement, since any of them may use the variable. Parameters
    // and results are never reported: they go straight into vars, and only parseDecl registers a
    // variable as unused.
    if (checkUnused) {
        for (const auto& [idx, pos] : nb->unusedVars) {
            addError(pos, hw::Sprintf("local variable %s is not used", nb->vars[idx].name));
            ok = false;
        }
    }
    finish();
    return nb;
}

}  // namespace drovik::shader
