// Statements and assignments of function bodies.

#include "fork/drovik/internal/shader/state.hpp"
#include "internal/core/format.hpp"

namespace drovik::shader {

namespace {

// Shared by the shape checks in parseFor. It describes the accepted loop in source terms, while
// the checks themselves run on the parsed IR.
constexpr const char* kForFormat =
    "for-statement must follow this format: for (varname) := (constant); (varname) (op) (constant); (varname) (op) "
    "(constant) { ...";

// Exprs[0] is the target and Exprs[1] the value. parseFor reads assignments back by these
// positions, so the order must not change.
Stmt assignStmt(Expr lhs, Expr rhs) {
    Stmt s;
    s.Type = StmtType::StmtAssign;
    s.Exprs = {std::move(lhs), std::move(rhs)};
    return s;
}

// Operands are stored left then right. parseFor depends on this when it looks for the counter in
// Exprs[0] and the constant in Exprs[1].
Expr binaryExpr(Op op, Expr x, Expr y) {
    Expr e;
    e.Type = ExprType::ExprBinary;
    e.Op = op;
    e.Exprs = {std::move(x), std::move(y)};
    return e;
}

// Moves the helper statements of a parsed expression to the end of the output and empties the
// source list. Callers do this before pushing the statement that uses the expression, so whatever
// the expression depends on runs first. The exprs and types of the same result stay usable.
void append(std::vector<Stmt>& to, std::vector<Stmt>& from) {
    for (auto& s : from) to.push_back(std::move(s));
    from.clear();
}

// Builds text such as "int, float" for error messages; an empty list gives an empty string.
std::string joinTypes(const std::vector<Type>& ts) {
    std::string s;
    for (size_t i = 0; i < ts.size(); ++i) {
        if (i > 0) s += ", ";
        s += ts[i].String();
    }
    return s;
}

}  // namespace

// Turns one syntax statement into zero or more IR statements. Failures record an error, here or in
// the method called, and return an empty result, so statements gathered so far are dropped;
// success paths set ok. Blocks, if branches and loop bodies recurse through parseBlock, while
// declarations, loops, assignments and compound assignments go to their own methods.
StmtResult compileState::parseStmt(block& b, const std::string& funcName, const ast::Stmt& s,
                                   const std::vector<variable>& in, const std::vector<variable>& out,
                                   const Type& ret) {
    StmtResult res;
    switch (s.Kind) {
    case ast::StmtKind::Block: {
        bool ok = false;
        auto nb = parseBlock(b, funcName, s.Body, in, out, ret, true, ok);
        if (!ok) return {};
        Stmt st;
        st.Type = StmtType::StmtBlock;
        st.Blocks = {nb->ir};
        res.stmts.push_back(std::move(st));
        res.ok = true;
        return res;
    }
    case ast::StmtKind::Decl: return parseDecl(b, funcName, *s.Decl);
    case ast::StmtKind::IncDec: {
        ExprResult r = parseExpr(b, funcName, *s.X, true);
        if (!r.ok) return {};
        // The operand is both read and written back, so it has to be exactly one value with
        // exactly one type.
        if (r.exprs.size() != 1 || r.types.size() != 1) {
            addError(s.X->P, hw::Sprintf("invalid operation %s (no value)", s.Tok));
            return {};
        }
        const Type& t = r.types[0];
        // The constant takes the operand's number family, because the binary expression below is
        // built without any further conversion: integer 1 for ints and int vectors, float 1 for
        // floats and float vectors.
        Constant one;
        if (t.Main == BasicType::Int || t.IsIntVector()) one = Constant::MakeInt64(1);
        else if (t.Main == BasicType::Float || t.IsFloatVector()) one = ToFloat(Constant::MakeInt64(1));
        else {
            addError(s.X->P, hw::Sprintf("invalid operation %s (non-numeric type %s)", s.Tok, t.String()));
            return {};
        }
        append(res.stmts, r.stmts);
        // x++ becomes x = x + 1 and x-- becomes x = x - 1. This is the same shape that compound
        // gives x += 1, which lets parseFor treat both spellings alike.
        res.stmts.push_back(assignStmt(r.exprs[0], binaryExpr(s.Tok == "++" ? Op::OpAdd : Op::OpSub, r.exprs[0],
                                                               constExpr(one))));
        res.ok = true;
        return res;
    }
    case ast::StmtKind::Assign: {
        // Errors point at the first target when there is one, otherwise at the statement.
        ast::Pos at = s.Lhs.empty() ? s.P : s.Lhs[0]->P;
        if (s.Tok == "=" || s.Tok == ":=") {
            // Either the sides pair up one to one, or a single right operand supplies all values.
            // So a, b = 1, 2 and a, b = f() go on to assign, while a, b = 1, 2, 3 stops here.
            if (s.Lhs.size() != s.Rhs.size() && s.Rhs.size() != 1) {
                addError(at, "single-value context and multiple-value context cannot be mixed");
                return {};
            }
            return assign(b, funcName, at, s.Lhs, s.Rhs, in, s.Tok == ":=");
        }
        // Every token listed here also needs a branch in compound's operator chain, which rejects
        // tokens it does not map.
        static const char* const compounds[] = {"+=", "-=", "*=", "/=", "%=", "&=", "|=", "^=", "<<=", ">>="};
        for (const char* c : compounds) {
            if (s.Tok == c) return compound(b, funcName, s);
        }
        addError(at, hw::Sprintf("unexpected token: %s", s.Tok));
        return {};
    }
    case ast::StmtKind::Branch: {
        Stmt st;
        if (s.Tok == "break") st.Type = StmtType::StmtBreak;
        else if (s.Tok == "continue") st.Type = StmtType::StmtContinue;
        else {
            addError(s.P, hw::Sprintf("invalid token: %s", s.Tok));
            return {};
        }
        res.stmts.push_back(std::move(st));
        res.ok = true;
        return res;
    }
    case ast::StmtKind::Expr: {
        // A bare value such as x + 1 has no effect as a statement, so anything other than a call
        // is refused before it is parsed.
        if (s.X->Kind != ast::NodeKind::Call) {
            addError(s.X->P, "the statement is evaluated but not used");
            return {};
        }
        ExprResult r = parseExpr(b, funcName, *s.X, true);
        if (!r.ok) return {};
        append(res.stmts, r.stmts);
        for (auto& e : r.exprs) {
            // Results that are not call expressions need no statement of their own; the helper
            // statements appended above are kept.
            if (e.Type != ExprType::ExprCall) continue;
            // Exprs[0] of a call is the thing called. A builtin gives a value and nothing else
            // here, so dropping that value is an error.
            if (e.Exprs[0].Type == ExprType::ExprBuiltin) {
                addError(s.X->P, "the statement is evaluated but not used");
                return {};
            }
            Stmt st;
            st.Type = StmtType::StmtExpression;
            st.Exprs = {e};
            res.stmts.push_back(std::move(st));
        }
        res.ok = true;
        return res;
    }
    case ast::StmtKind::If: {
        // An if with an init part is rewritten as a block holding the init statement followed by
        // the same if without it. The init variable is then visible in the condition and in both
        // branches but not after them. Clearing Init on the copy is what ends the recursion.
        if (s.Init) {
            ast::Stmt inner = s;
            inner.Init = nullptr;
            std::vector<ast::StmtP> list = {s.Init, std::make_shared<ast::Stmt>(inner)};
            bool ok = false;
            auto nb = parseBlock(b, funcName, list, in, out, ret, true, ok);
            if (!ok) return {};
            Stmt st;
            st.Type = StmtType::StmtBlock;
            st.Blocks = {nb->ir};
            res.stmts.push_back(std::move(st));
            res.ok = true;
            return res;
        }
        ExprResult c = parseExpr(b, funcName, *s.X, true);
        if (!c.ok) return {};
        // Two forms pass: a value of type bool, or a single untyped constant whose kind is bool,
        // such as a literal true, which carries BasicType::None.
        bool good = c.types.size() == 1 &&
                    (c.types[0].Main == BasicType::Bool ||
                     (c.types[0].Main == BasicType::None && c.exprs.size() == 1 &&
                      c.exprs[0].Const.Kind() == ConstKind::Bool));
        if (!good) {
            addError(s.P, hw::Sprintf("if-condition must be bool but: %s", joinTypes(c.types)));
            return {};
        }
        // The condition's helper statements go ahead of the if, since its expression may refer to
        // their results.
        append(res.stmts, c.stmts);
        bool ok = false;
        auto thenB = parseBlock(b, funcName, s.Body, in, out, ret, true, ok);
        if (!ok) return {};
        Stmt st;
        st.Type = StmtType::StmtIf;
        st.Exprs = c.exprs;
        // Blocks[0] is the then branch; Blocks[1] exists when there is an else.
        st.Blocks = {thenB->ir};
        if (s.Else) {
            std::unique_ptr<block> elseB;
            if (s.Else->Kind == ast::StmtKind::Block) {
                elseB = parseBlock(b, funcName, s.Else->Body, in, out, ret, true, ok);
            } else {
                // An else-if is wrapped as the one statement of a new block. Helper statements of
                // the second condition therefore land inside the else branch and run only when the
                // first condition is false.
                elseB = parseBlock(b, funcName, {s.Else}, in, out, ret, true, ok);
            }
            if (!ok) return {};
            st.Blocks.push_back(elseB->ir);
        }
        res.stmts.push_back(std::move(st));
        res.ok = true;
        return res;
    }
    case ast::StmtKind::For: return parseFor(b, funcName, s, in, out, ret);
    case ast::StmtKind::Return: {
        // P counts the out parameters and R the returned expressions. A function with P == 0 may
        // still return one value through ret. Accepted are equal counts, a single expression (the
        // plain return value, or a call giving several values), and a bare return when the out
        // parameters are named.
        const int P = static_cast<int>(out.size()), R = static_cast<int>(s.Rhs.size());
        if (!(R == P || R == 1 || (R == 0 && P > 0 && !out[0].name.empty()))) {
            addError(s.P, hw::Sprintf("the number of returning variables must be %d but %d", P, R));
            return {};
        }
        std::vector<Expr> values;
        std::vector<Type> types;
        for (const auto& rn : s.Rhs) {
            ExprResult r = parseExpr(b, funcName, *rn, true);
            if (!r.ok) return {};
            append(res.stmts, r.stmts);
            // An expression with several values is allowed only as the sole operand, and not when
            // exactly one out parameter is expected.
            if (r.exprs.size() > 1) {
                if (!(R == 1 && P != 1)) {
                    addError(rn->P, "single-value context and multiple-value context cannot be mixed");
                    return {};
                }
            }
            // With two out parameters, return f() needs f to give exactly two values; three would
            // report "must be 2 but 3".
            if (P > 1 && R == 1 && static_cast<int>(r.exprs.size()) != P) {
                addError(s.P, hw::Sprintf("the number of returning variables must be %d but %d", P,
                                          static_cast<int>(r.exprs.size())));
                return {};
            }
            // Flattens all operands into one list, so the loop below handles return a, b and
            // return f() the same way. A value without a matching type gets an empty Type to keep
            // both lists equally long.
            for (size_t k = 0; k < r.exprs.size(); ++k) {
                values.push_back(r.exprs[k]);
                types.push_back(k < r.types.size() ? r.types[k] : Type{});
            }
        }
        for (size_t j = 0; j < values.size(); ++j) {
            Type t = types[j];
            // With out parameters, each value is checked against the parameter at its position;
            // otherwise it is checked against the function's return type.
            const Type& want = P > 0 ? (j < out.size() ? out[j].typ : Type{}) : ret;
            Expr v = values[j];
            // A constant takes on the wanted type before the comparison. For return 1 in a float
            // function, the constant becomes float 1 and t becomes float, so the Equal test below
            // passes. A constant that does not fit keeps its own type and fails there.
            if (v.Const.IsKnown()) {
                if (want.Main == BasicType::Bool && v.Const.Kind() == ConstKind::Bool) {
                    t = want;
                } else if (want.Main == BasicType::Int && canTruncateToInteger(v.Const)) {
                    v.Const = ToInt(v.Const), t = want;
                } else if (want.Main == BasicType::Float && canTruncateToFloat(v.Const)) {
                    v.Const = ToFloat(v.Const), t = want;
                }
            }
            if (!t.Equal(want)) {
                addError(s.P, hw::Sprintf("cannot use type %s as type %s in return argument", t.String(),
                                          want.String()));
                return {};
            }
            // Without out parameters the value travels in the return statement itself, and the
            // work ends here.
            if (P == 0) {
                Stmt st;
                st.Type = StmtType::StmtReturn;
                st.Exprs = {v};
                res.stmts.push_back(std::move(st));
                res.ok = true;
                return res;
            }
            // Out parameters occupy the local slots right after the inputs. With two inputs, the
            // second returned value (j = 1) goes to local 3.
            res.stmts.push_back(assignStmt(localExpr(static_cast<int>(in.size() + j)), v));
        }
        // This return carries no expression: either the out parameter locals already hold the
        // results, or the function returns nothing.
        if (P > 0 || (R == 0 && ret.Main == BasicType::None)) {
            Stmt st;
            st.Type = StmtType::StmtReturn;
            res.stmts.push_back(std::move(st));
        } else if (R == 0) {
            // A bare return in a function that has a return type ends up here, because R == P == 0
            // passes the count check above.
            addError(s.P, hw::Sprintf("the number of returning variables must be %d but %d", 1, 0));
            return {};
        }
        res.ok = true;
        return res;
    }
    default: addError(s.P, hw::Sprintf("unexpected statement: %s", ast::StmtDump(&s))); return {};
    }
}

// Accepts just the loops whose start, end and step are constants. Each header part is parsed like
// ordinary code, and the resulting IR is then matched against the allowed shape. The outcome is
// one StmtFor that holds the header as constants, with no separate init or post statements.
StmtResult compileState::parseFor(block& b, const std::string& funcName, const ast::Stmt& s,
                                  const std::vector<variable>& in, const std::vector<variable>& out,
                                  const Type& ret) {
    // Returns an empty result as well as recording the error, so a failed check can return it
    // directly.
    auto formatErr = [&]() {
        addError(s.P, kForFormat);
        return StmtResult{};
    };
    if (!s.Init || !s.X || !s.Post) return formatErr();
    bool ok = false;
    // The init part gets a block of its own. Condition, post statement and body are parsed against
    // that block, which is how they see the counter.
    auto initB = parseBlock(b, funcName, {s.Init}, in, out, ret, false, ok);
    if (!ok) return {};
    const auto& is = initB->ir->Stmts;
    // Requires one assignment of a constant to a local, and one variable declared by it. i := 0
    // passes. i = 0 on an existing variable declares nothing and fails; i, j := 0, 1 produces
    // several assignments and variables and fails too.
    if (is.size() != 1 || is[0].Type != StmtType::StmtAssign || is[0].Exprs[0].Type != ExprType::ExprLocal ||
        !is[0].Exprs[1].Const.IsKnown() || initB->vars.size() != 1) {
        return formatErr();
    }
    // Index, type and start value are copied out now, before further parsing works on initB.
    const int counter = is[0].Exprs[0].Index;
    const Type varType = initB->vars[0].typ;
    const Constant init = is[0].Exprs[1].Const;

    ExprResult c = parseExpr(*initB, funcName, *s.X, true);
    if (!c.ok) return {};
    if (c.exprs.size() != 1) return formatErr();
    if (c.types.size() != 1 || c.types[0].Main != BasicType::Bool) {
        addError(s.P, "for-statement's condition must be bool");
        return {};
    }
    // Helper statements would have to run again on each pass, and StmtFor has no place for them,
    // so the condition must be one plain binary expression.
    if (!c.stmts.empty() || c.exprs[0].Type != ExprType::ExprBinary) return formatErr();
    const Expr& ce = c.exprs[0];
    switch (ce.Op) {
    case Op::OpLess:
    case Op::OpLessEqual:
    case Op::OpGreater:
    case Op::OpGreaterEqual:
    case Op::OpEqual:
    case Op::OpNotEqual: break;
    default:
        addError(s.P, "for-statement's condition must have one of these operators: <, <=, >, >=, ==, !=");
        return {};
    }
    // The counter has to stand on the left and the constant on the right: i < 10 is accepted, 10 >
    // i is not.
    if (ce.Exprs[0].Type != ExprType::ExprLocal || ce.Exprs[0].Index != counter || !ce.Exprs[1].Const.IsKnown()) {
        return formatErr();
    }
    StmtResult post = parseStmt(*initB, funcName, *s.Post, in, out, ret);
    if (!post.ok) return {};
    if (post.stmts.size() != 1 || post.stmts[0].Type != StmtType::StmtAssign) return formatErr();
    const Stmt& ps = post.stmts[0];
    // The post statement must have the form counter = counter op constant, which i++, i -= 2 and
    // similar statements are turned into by parseStmt.
    if (ps.Exprs[0].Type != ExprType::ExprLocal || ps.Exprs[0].Index != counter ||
        ps.Exprs[1].Type != ExprType::ExprBinary || ps.Exprs[1].Exprs[0].Type != ExprType::ExprLocal ||
        ps.Exprs[1].Exprs[0].Index != counter || !ps.Exprs[1].Exprs[1].Const.IsKnown()) {
        return formatErr();
    }
    // The step is kept as a signed amount to add. i += 2 gives 2, i-- gives -1, and i *= 2 is
    // refused.
    Constant delta;
    if (ps.Exprs[1].Op == Op::OpAdd) {
        delta = ps.Exprs[1].Exprs[1].Const;
    } else if (ps.Exprs[1].Op == Op::OpSub) {
        delta = UnaryOp(ConstOp::Sub, ps.Exprs[1].Exprs[1].Const);
    } else {
        addError(s.P, "for-statement's post statement must have one of these operators: +=, -=, ++, --");
        return {};
    }
    // The body is presented as a block statement inside another block under initB, so its scope is
    // separate from that of the header.
    auto bodyStmt = std::make_shared<ast::Stmt>();
    bodyStmt->Kind = ast::StmtKind::Block;
    bodyStmt->P = s.P;
    bodyStmt->Body = s.Body;
    bodyStmt->HasBody = true;
    auto wrap = parseBlock(*initB, funcName, {bodyStmt}, in, out, ret, true, ok);
    if (!ok) return {};
    // Peels off the wrapper just added, and any further block that is the sole statement of its
    // parent. It stops at a block with several statements, none, or one of another kind.
    std::shared_ptr<Block> body = wrap->ir;
    while (body->Stmts.size() == 1 && body->Stmts[0].Type == StmtType::StmtBlock) body = body->Stmts[0].Blocks[0];

    // The counter also enters the enclosing block's variable list, flagged as a loop counter. This
    // comes after all checks, so a rejected loop adds nothing here.
    variable cv = initB->vars[0];
    cv.forLoopCounter = true;
    b.vars.push_back(cv);

    // For i := 0; i < 10; i += 2 the fields become ForInit 0, ForOp OpLess, ForEnd 10 and ForDelta
    // 2.
    Stmt st;
    st.Type = StmtType::StmtFor;
    st.Blocks = {body};
    st.ForVarType = varType;
    st.ForVarIndex = counter;
    st.ForInit = init;
    st.ForEnd = ce.Exprs[1].Const;
    st.ForOp = ce.Op;
    st.ForDelta = delta;
    StmtResult res;
    res.stmts.push_back(std::move(st));
    res.ok = true;
    return res;
}

namespace {

// Follows selectors and indexing down to the variable they start from, so writing to u.x or u[0]
// counts as writing to u. Uniforms are refused in any function. In an entry function the input
// parameters are refused as well; they are the locals numbered below inCount, with the out
// parameters after them.
bool forbiddenTarget(const Expr& e, int inCount, bool entry) {
    const Expr* x = &e;
    while ((x->Type == ExprType::ExprSelector || x->Type == ExprType::ExprIndex) && !x->Exprs.empty()) {
        x = &x->Exprs[0];
    }
    if (x->Type == ExprType::ExprUniform) return true;
    return entry && x->Type == ExprType::ExprLocal && x->Index < inCount;
}

}  // namespace

// Handles = and := in two forms: equal counts on both sides, taken pair by pair, or one right
// operand that yields a value for each target. With define set, a target is declared after its
// right side has been parsed, so in x := x the right-hand x cannot mean the new variable.
StmtResult compileState::assign(block& b, const std::string& funcName, ast::Pos pos,
                                const std::vector<ast::NodeP>& lhs, const std::vector<ast::NodeP>& rhs,
                                const std::vector<variable>& in, bool define) {
    StmtResult res;
    const bool entry = funcName == vertexEntry || funcName == fragmentEntry;
    const int inCount = static_cast<int>(in.size());
    auto declarable = [&](const ast::Node& n) -> bool {
        if (n.Kind != ast::NodeKind::Ident) {
            addError(pos, "non-name on the left side of :=");
            return false;
        }
        // The blank name may appear many times. Other names are compared with this block's own
        // variables, so a name from an enclosing block can be shadowed.
        if (n.Text != "_") {
            for (const auto& v : b.vars) {
                if (v.name == n.Text) {
                    addError(pos, hw::Sprintf("duplicated local variable name: %s", n.Text));
                    return false;
                }
            }
        }
        return true;
    };
    auto declare = [&](const ast::Node& n, const Type& t) -> bool {
        if (!declarable(n)) return false;
        // The key is the position the variable is about to take in b.vars, so it must be read
        // before the push. Blank names take a position too but are not tracked as unused.
        if (n.Text != "_") b.unusedVars[static_cast<int>(b.vars.size())] = n.P;
        b.vars.push_back({n.Text, t, false});
        return true;
    };
    auto allBlank = [&]() {
        for (const auto& l : lhs) {
            if (!(l->Kind == ast::NodeKind::Ident && l->Text == "_")) return false;
        }
        return true;
    };

    if (lhs.size() == rhs.size()) {
        const size_t n = lhs.size();
        // Pairs each real target with the temporary that holds its new value; filled when there is
        // more than one pair.
        std::vector<std::pair<Expr, int>> pending;
        for (size_t k = 0; k < n; ++k) {
            ExprResult r = parseExpr(b, funcName, *rhs[k], true);
            if (!r.ok) return {};
            append(res.stmts, r.stmts);
            if (define) {
                // Checked again inside declare. Testing first means a bad name is reported ahead
                // of any problem with the value's type.
                if (!declarable(*lhs[k])) return {};
                std::vector<Type> types = r.types;
                const ast::Node& rn = *rhs[k];
                // For a direct call of a function in funcs, the types come from its signature: the
                // out parameters, then the return type if there is one. This tells a call without
                // a value and a call with several values apart from a usable single value.
                if (rn.Kind == ast::NodeKind::Call && rn.X && rn.X->Kind == ast::NodeKind::Ident) {
                    for (const auto& f : funcs) {
                        if (f.name != rn.X->Text) continue;
                        types = f.ir.OutParams;
                        if (f.ir.Return.Main != BasicType::None) types.push_back(f.ir.Return);
                        break;
                    }
                }
                if (types.size() > 1) {
                    addError(pos, "single-value context and multiple-value context cannot be mixed");
                    return {};
                }
                if (types.empty() || r.exprs.empty()) {
                    addError(pos, "right-hand side (no value) used as value");
                    return {};
                }
                Type t = types[0];
                // An untyped constant has no type to give the new variable, so a default is
                // derived from the constant.
                if (t.Main == BasicType::None) t = toDefaultType(r.exprs[0].Const);
                if (!declare(*lhs[k], t)) return {};
            }
            if (r.exprs.size() > 1) {
                addError(pos, "single-value context and multiple-value context cannot be mixed");
                return {};
            }
            // Runs after declare so that a new name resolves. The last argument is false for a
            // pure target, while compound passes true because it also reads its target.
            ExprResult l = parseExpr(b, funcName, *lhs[k], false);
            if (!l.ok) return {};
            append(res.stmts, l.stmts);
            if (l.exprs.size() != r.exprs.size()) {
                if (r.exprs.empty()) addError(pos, "right-hand side (no value) used as value");
                else
                    addError(pos, hw::Sprintf("assignment mismatch: %d variables but the right-hand side has %d values",
                                              static_cast<int>(l.exprs.size()), 1));
                return {};
            }
            if (r.exprs.empty()) {
                addError(pos, "right-hand side (no value) used as value");
                return {};
            }
            // Assigning to the blank name stores nothing, but the right side's helper statements
            // have already been kept.
            if (l.exprs[0].Type == ExprType::ExprUnderscore) continue;
            if (forbiddenTarget(l.exprs[0], inCount, entry)) {
                addError(pos, "a uniform variable cannot be assigned");
                return {};
            }
            Type lt = l.types.empty() ? Type{} : l.types[0];
            Type rt = r.types.empty() ? Type{} : r.types[0];
            Expr rv = r.exprs[0];
            if (!canAssign(lt, rt, rv.Const)) {
                addError(pos, hw::Sprintf("cannot use type %s as type %s in variable declaration", rt.String(),
                                          lt.String()));
                return {};
            }
            // Stores the constant in the number family of the target, so x = 1 on a float variable
            // holds float 1.
            if (rv.Const.IsKnown()) {
                if (lt.Main == BasicType::Int) rv.Const = ToInt(rv.Const);
                else if (lt.Main == BasicType::Float) rv.Const = ToFloat(rv.Const);
            }
            // Several pairs go through temporaries, because a later right side may read an earlier
            // target. a, b = b, a becomes t0 = b, t1 = a, a = t0, b = t1; direct assignment would
            // lose the old a.
            if (n == 1) {
                res.stmts.push_back(assignStmt(l.exprs[0], rv));
            } else {
                Type tt = rt.Main == BasicType::None ? toDefaultType(rv.Const) : rt;
                // The count before the push is the index of the new slot, so these two lines must
                // stay in this order.
                int idx = b.totalLocalVariableCount();
                b.vars.push_back({"", tt, false});
                res.stmts.push_back(assignStmt(localExpr(idx), rv));
                pending.push_back({l.exprs[0], idx});
            }
        }
        // Targets are written only after every right side has been stored.
        for (auto& [l, idx] : pending) res.stmts.push_back(assignStmt(l, localExpr(idx)));
        // := has to introduce at least one real name, so _ := 1 is rejected.
        if (define && allBlank()) {
            addError(pos, "no new variables on left side of :=");
            return {};
        }
        res.ok = true;
        return res;
    }

    // One multi-value right operand.
    const size_t m = lhs.size();
    // The operand is parsed once, and its helper statements are appended once, before any target
    // is handled.
    ExprResult r = parseExpr(b, funcName, *rhs[0], true);
    if (!r.ok) return {};
    if (r.exprs.size() != m) {
        addError(pos, hw::Sprintf("assignment mismatch: %d variables but %d", static_cast<int>(m),
                                  static_cast<int>(r.exprs.size())));
        return {};
    }
    append(res.stmts, r.stmts);
    for (size_t i = 0; i < m; ++i) {
        if (define) {
            Type t = r.types[i];
            if (t.Main == BasicType::None) t = toDefaultType(r.exprs[i].Const);
            if (!declare(*lhs[i], t)) return {};
        }
        ExprResult l = parseExpr(b, funcName, *lhs[i], false);
        if (!l.ok) return {};
        append(res.stmts, l.stmts);
        if (l.exprs.size() != 1) {
            addError(pos, hw::Sprintf("unexpected count of expressions in lhs: %d", static_cast<int>(l.exprs.size())));
            return {};
        }
        if (l.types.size() != 1) {
            addError(pos, hw::Sprintf("unexpected count of types in lhs: %d", static_cast<int>(l.types.size())));
            return {};
        }
        if (l.exprs[0].Type == ExprType::ExprUnderscore) continue;
        if (!canAssign(l.types[0], r.types[i], r.exprs[i].Const)) {
            addError(pos, hw::Sprintf("cannot use type %s as type %s in variable declaration", r.types[i].String(),
                                      l.types[0].String()));
            return {};
        }
        res.stmts.push_back(assignStmt(l.exprs[0], r.exprs[i]));
    }
    if (define && allBlank()) {
        addError(pos, "no new variables on left side of :=");
        return {};
    }
    res.ok = true;
    return res;
}

// Replaces the constant with its integer form. If ToInt yields no known value, as for 2.5, the
// error is placed at n and e stays unchanged.
bool compileState::forceToInt(const ast::Node& n, Expr& e) {
    Constant c = ToInt(e.Const);
    if (!c.IsKnown()) {
        addError(n.P, hw::Sprintf("constant %s truncated to integer", e.Const.String()));
        return false;
    }
    e.Const = c;
    return true;
}

// Turns x op= y into x = x op y. It picks the operator, checks the two types and converts an
// untyped constant on the right to suit the left side.
StmtResult compileState::compound(block& b, const std::string& funcName, const ast::Stmt& s) {
    StmtResult res;
    ast::Pos pos = s.Lhs[0]->P;
    ExprResult r = parseExpr(b, funcName, *s.Rhs[0], true);
    if (!r.ok) return {};
    append(res.stmts, r.stmts);
    ExprResult l = parseExpr(b, funcName, *s.Lhs[0], true);
    if (!l.ok) return {};
    append(res.stmts, l.stmts);
    if (l.exprs.size() != 1 || r.exprs.size() != 1 || l.types.size() != 1 || r.types.size() != 1) {
        addError(pos, hw::Sprintf("invalid operation: %s needs single values", s.Tok));
        return {};
    }
    if (l.exprs[0].Type == ExprType::ExprUniform) {
        addError(pos, "a uniform variable cannot be assigned");
        return {};
    }
    const Type L = l.types[0], R = r.types[0];
    Op op;
    const std::string& t = s.Tok;
    // With a matrix on either side, *= means matrix multiplication; otherwise it multiplies
    // component by component or as scalars.
    if (t == "+=") op = Op::OpAdd;
    else if (t == "-=") op = Op::OpSub;
    else if (t == "*=") op = L.IsMatrix() || R.IsMatrix() ? Op::OpMatrixMul : Op::OpMul;
    else if (t == "/=") op = Op::OpDiv;
    else if (t == "%=") op = Op::OpMod;
    else if (t == "&=") op = Op::OpBitAnd;
    else if (t == "|=") op = Op::OpBitOr;
    else if (t == "^=") op = Op::OpBitXor;
    else if (t == "<<=") op = Op::OpShiftLeft;
    else if (t == ">>=") op = Op::OpShiftRight;
    else {
        addError(pos, hw::Sprintf("unexpected token: %s", t));
        return {};
    }
    const bool bitGroup = op == Op::OpShiftLeft || op == Op::OpShiftRight || op == Op::OpBitAnd ||
                          op == Op::OpBitOr || op == Op::OpBitXor;
    auto intLike = [](const Type& x) { return x.Main == BasicType::Int || x.IsIntVector(); };
    Expr& rv = r.exprs[0];
    auto mismatch = [&]() {
        addError(pos, hw::Sprintf("invalid operation: mismatched types %s and %s", L.String(), R.String()));
        return StmtResult{};
    };
    // Besides answering, this converts rv to a float constant when it returns true. In the ||
    // chains below it runs only if the earlier tests failed.
    auto floatConst = [&]() {
        if (R.Main == BasicType::None && rv.Const.IsKnown() && canTruncateToFloat(rv.Const)) {
            rv.Const = ToFloat(rv.Const);
            return true;
        }
        return false;
    };
    if (L.Main == R.Main) {
        // Matrix by matrix division is refused here; dividing a matrix by a float is accepted
        // further down.
        if (op == Op::OpDiv && R.IsMatrix()) {
            addError(pos, hw::Sprintf("invalid operation: operator / not defined on %s", R.String()));
            return {};
        }
        if (bitGroup) {
            if (!intLike(L)) {
                addError(pos, hw::Sprintf("invalid operation: operator %s not defined on %s", t, L.String()));
                if (L.Main != BasicType::Float && !L.IsFloatVector() && !L.IsMatrix()) return {};
            } else if (!intLike(R)) {
                addError(pos, hw::Sprintf("invalid operation: operator %s not defined on %s", t, R.String()));
                return {};
            }
        }
        // With an int on the left, a constant on the right must be a whole number, and it is
        // stored in integer form.
        if (L.Main == BasicType::Int && rv.Const.IsKnown() && !forceToInt(*s.Rhs[0], rv)) return {};
    } else if (intLike(L)) {
        // A scalar int beside an int vector needs no conversion. An untyped constant must convert
        // to an integer: 2.0 does, 1.5 gives the truncation error.
        if (R.Main == BasicType::Int) {
        } else if (R.Main == BasicType::None && rv.Const.IsKnown()) {
            if (!forceToInt(*s.Rhs[0], rv)) return {};
        } else {
            return mismatch();
        }
    } else if (L.Main == BasicType::Float) {
        // The types differ at this point, so a float accepts just an untyped constant that fits a
        // float, as in x += 1.
        if (!floatConst()) return mismatch();
    } else if (L.IsFloatVector()) {
        // A float vector takes a float, a fitting constant, or with *= a matrix of its own size:
        // vec3 *= mat3 passes, vec3 *= mat4 does not.
        bool ok = R.Main == BasicType::Float || floatConst() ||
                  (op == Op::OpMatrixMul && R.IsMatrix() && R.MatrixSize() == L.VectorElementCount());
        if (!ok) return mismatch();
    } else if (L.IsMatrix()) {
        // A matrix can be multiplied or divided by a scalar; m += 1 is a mismatch. Two matrices of
        // the same type were dealt with in the first branch.
        bool ok = (op == Op::OpMatrixMul || op == Op::OpDiv) && (R.Main == BasicType::Float || floatConst());
        if (!ok) return mismatch();
    } else {
        return mismatch();
    }
    if (bitGroup && L.Main != R.Main && (L.Main == BasicType::Float || L.IsFloatVector() || L.IsMatrix())) {
        addError(pos, hw::Sprintf("invalid operation: operator %s not defined on %s", t, L.String()));
    }
    if (op == Op::OpMod && !intLike(L)) {
        addError(pos, hw::Sprintf("invalid operation: operator %% not defined on %s", L.String()));
        return {};
    }
    // The target expression is used twice, as destination and as left operand, while its helper
    // statements were appended just once above.
    res.stmts.push_back(assignStmt(l.exprs[0], binaryExpr(op, l.exprs[0], rv)));
    res.ok = true;
    return res;
}

}  // namespace drovik::shader
