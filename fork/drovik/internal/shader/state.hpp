/*
 * A compileState gathers the program, its functions, the global scope and the error lines while
 * parse works through an ast::File. Scopes are block objects linked through outer, and the parsing
 * methods take the current one by reference. Statement and expression methods return lists of
 * lowered nodes with an ok flag, so one source construct can become several IR statements. That
 * flag starts out false, so a result returned early counts as a failure unless it is set.
 */
#pragma once

// The state of one compilation, shared by the declaration, statement and
// expression passes of the front end.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fork/drovik/internal/shader/ast.hpp"
#include "fork/drovik/internal/shaderir/program.hpp"

namespace drovik::shader {

using namespace drovik::shaderir;

// Parameters and results use this type as well as locals, since parseFuncParams fills lists of it.
struct variable {
    std::string name;
    Type typ;
    bool forLoopCounter = false;
};

struct constant {
    std::string name;
    Type typ;
    Constant value;
};

struct function {
    std::string name;
    Func ir;
};

struct typ {
    std::string name;
    Type ir;
};

// A scope of the front end, holding names that the lowered Block in ir does not need.
struct block {
    std::vector<typ> types;
    std::vector<variable> vars;
    std::map<int, ast::Pos> unusedVars;
    std::vector<constant> consts;
    // Not owned: the enclosing block has to outlive this one. It is null when no scope encloses
    // it.
    block* outer = nullptr;
    // Created with the scope, so it is never null at the start. Shared ownership lets lowered
    // statements keep the Block after the scope is destroyed; copying a block shares the same ir
    // instead of duplicating it.
    std::shared_ptr<Block> ir = std::make_shared<Block>();

    int totalLocalVariableCount() const;
    // Not const, unlike findConstant, because a lookup with markUsed can change what is recorded
    // as unused.
    bool findLocalVariable(const std::string& name, bool markUsed, int& index, Type& t);
    const constant* findConstant(const std::string& name) const;
};

// Holds lists because a call may yield several values, as in "x, y := two()".
struct ExprResult {
    std::vector<Expr> exprs;
    std::vector<Type> types;
    std::vector<Stmt> stmts;
    bool ok = false;
};

struct StmtResult {
    std::vector<Stmt> stmts;
    bool ok = false;
};

class compileState {
public:
    std::string vertexEntry, fragmentEntry;
    Unit unit = UnitTexels;
    // Has the same type that Compile returns, so the finished program can be handed over without a
    // copy.
    std::unique_ptr<Program> ir = std::make_unique<Program>();
    std::vector<function> funcs;
    block global;
    std::vector<std::string> errs;

    void addError(ast::Pos p, const std::string& msg);
    void parse(const ast::File& f);

    // Declarations (decl.cpp).
    StmtResult parseDecl(block& b, const std::string& funcName, const ast::Decl& d);
    bool parseVariable(block& b, const std::string& funcName, const ast::Spec& s, std::vector<variable>& vars,
                       std::vector<Expr>& inits, std::vector<Stmt>& stmts);
    bool parseConstant(block& b, const std::string& funcName, const ast::Spec& s, std::vector<constant>& out);
    void parseFuncParams(block& b, const ast::Decl& d, std::vector<variable>& in, std::vector<variable>& out,
                         Type& ret);
    bool parseFunc(block& b, const ast::Decl& d, function& out);
    // Success is reported through ok, apart from the returned scope.
    std::unique_ptr<block> parseBlock(block& outer, const std::string& funcName, const std::vector<ast::StmtP>& stmts,
                                      const std::vector<variable>& in, const std::vector<variable>& out,
                                      const Type& ret, bool checkUnused, bool& ok);

    // Statements (stmt.cpp).
    StmtResult parseStmt(block& b, const std::string& funcName, const ast::Stmt& s, const std::vector<variable>& in,
                         const std::vector<variable>& out, const Type& ret);
    StmtResult parseFor(block& b, const std::string& funcName, const ast::Stmt& s, const std::vector<variable>& in,
                        const std::vector<variable>& out, const Type& ret);
    // define tells := from plain assignment. The right side may depend on the variables being
    // assigned, as in "x, y = y, x", which is lowered through temporaries.
    StmtResult assign(block& b, const std::string& funcName, ast::Pos pos, const std::vector<ast::NodeP>& lhs,
                      const std::vector<ast::NodeP>& rhs, const std::vector<variable>& in, bool define);
    StmtResult compound(block& b, const std::string& funcName, const ast::Stmt& s);
    bool forceToInt(const ast::Node& n, Expr& e);

    // Types and expressions (expr.cpp).
    bool parseType(block& b, const std::string& funcName, const ast::Node& n, Type& out);
    ExprResult parseExpr(block& b, const std::string& funcName, const ast::Node& n, bool markUsed);
    ExprResult parseCall(block& b, const std::string& funcName, const ast::Node& n, bool markUsed);
    ExprResult parseBuiltinCall(block& b, const std::string& funcName, const ast::Node& n, const std::string& name,
                                Expr callee, std::vector<Expr> args, std::vector<Type> argts,
                                std::vector<Stmt> stmts);
};

// Supplies the type when a declaration names none: "i := 1" gives int and "f := 1.0" gives float.
Type toDefaultType(const Constant& c);
bool canAssign(const Type& t, const Type& v, const Constant& c);
bool canTruncateToInteger(const Constant& c);
bool canTruncateToFloat(const Constant& c);

inline Expr constExpr(Constant c) {
    Expr e;
    e.Type = ExprType::ExprConstant;
    e.Const = std::move(c);
    return e;
}

inline Expr localExpr(int index) {
    Expr e;
    e.Type = ExprType::ExprLocal;
    e.Index = index;
    return e;
}

// An empty result with ok false, for giving up on an expression.
inline ExprResult failed() { return ExprResult{}; }

}  // namespace drovik::shader
