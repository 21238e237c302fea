#pragma once

// The syntax tree of a Zemt source as the parser yields it, with line and
// column positions. The grammar is in grammar.md.

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "internal/core/error.hpp"

namespace drovik::shader::ast {

struct Pos {
    int Line = 0, Col = 0;  // from 1; 0 means no position
};

enum class NodeKind {
    Ident, BasicLit, Paren, Selector, Index, Slice, TypeAssert, Call, Star, Unary, Binary, Composite, KeyValue,
    FuncLit, ArrayType, StructType, FuncType, MapType, ChanType, InterfaceType, Ellipsis,
};

enum class LitKind { Int, Float, Imag, Char, String };

struct Node;
using NodeP = std::shared_ptr<Node>;

struct Node {
    NodeKind Kind = NodeKind::Ident;
    Pos P;
    std::string Text;  // identifier, literal text, operator, selected name
    LitKind Lit = LitKind::Int;
    NodeP X, Y;              // operands; ArrayType: X element, Y length (null: slice)
    std::vector<NodeP> List;  // call arguments, indices, composite elements
};

struct Name {
    std::string Text;
    Pos P;
};

struct Field {
    std::vector<Name> Names;
    NodeP Type;
};

struct Stmt;
using StmtP = std::shared_ptr<Stmt>;
struct Decl;
using DeclP = std::shared_ptr<Decl>;

enum class StmtKind {
    Block, Decl, Expr, IncDec, Assign, If, For, Range, Branch, Return, Switch, TypeSwitch, Select, Go, Defer, Send,
    Labeled, Empty,
};

struct Stmt {
    StmtKind Kind = StmtKind::Empty;
    Pos P;
    std::string Tok;  // assignment or inc/dec operator, branch keyword
    std::vector<NodeP> Lhs, Rhs;
    NodeP X;     // expression statement, inc/dec operand, condition
    StmtP Init, Post, Else;
    std::vector<StmtP> Body;  // block statements
    bool HasBody = false;
    DeclP Decl;
    std::string Label;
};

struct Spec {
    Pos P;
    std::vector<Name> Names;
    NodeP Type;
    std::vector<NodeP> Values;
};

struct Decl {
    bool IsFunc = false;
    Pos P;
    std::string Tok;  // "var", "const", "type", "import"
    std::vector<Spec> Specs;
    // Functions.
    Name FuncName;
    std::vector<Field> Params, Results;
    bool HasBody = false;
    std::vector<StmtP> Body;
};

struct File {
    std::string Package;
    std::vector<DeclP> Decls;
};

// Parses a whole source; every syntax error is reported (one per line),
// joined as "line:col: message" lines.
hw::Result<File> Parse(std::string_view src);
// The same, with the text's first line numbered firstLine.
hw::Result<File> Parse(std::string_view src, int firstLine);

// The expression as source text, for messages.
std::string ExprString(const Node* n);
// A readable rendering of a node's kind and fields.
std::string NodeDump(const Node* n);
std::string StmtDump(const Stmt* s);

}  // namespace drovik::shader::ast
