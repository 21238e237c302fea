// Hand-written recursive-descent parser for the grammar in grammar.md.

#include <cctype>
#include <set>

#include "fork/drovik/internal/shader/ast.hpp"
#include "internal/core/format.hpp"

namespace drovik::shader::ast {

namespace {

// The parser branches on these kinds. Semi is kept apart from Op so that a written ';' and one
// inserted at a line end are handled by the same tests, and Eof is the last token of every list,
// which lets the parser stop there without bounds checks.
enum class Tk { Eof, Ident, Int, Float, Imag, Char, String, Op, Keyword, Semi };

struct Token {
    Tk K = Tk::Eof;
    // Raw source spelling, with quotes, base prefix and imaginary suffix still in place; escapes
    // are not decoded. It owns its characters, so tokens and the nodes built from them do not
    // depend on the source view.
    std::string Text;
    Pos P;
    // True for a semicolon the lexer inserted. It affects only messages: describe() then says
    // newline instead of ';'.
    bool AutoSemi = false;
};

const std::set<std::string, std::less<>> kKeywords = {
    "break", "case", "chan", "const", "continue", "default", "defer", "else", "fallthrough", "for", "func", "go",
    "goto", "if", "import", "interface", "map", "package", "range", "return", "select", "struct", "switch", "type",
    "var"};

// Operators, longest first so that the scanner takes the longest match.
const char* const kOps[] = {"<<=", ">>=", "&^=", "...", "&&", "||", "<-", "++", "--", "==", "!=", "<=", ">=", ":=",
                            "+=",  "-=",  "*=",  "/=",  "%=", "&=", "|=", "^=", "<<", ">>", "&^", "+",  "-",  "*",
                            "/",   "%",   "&",   "|",   "^",  "<",  ">",  "=",  "!",  "(",  ")",  "[",  "]",  "{",
                            "}",   ",",   ";",   ".",   ":",  "~"};

struct Errors {
    std::vector<std::string> lines;
    int lastLine = -1;
    void add(Pos p, const std::string& msg) {
        if (p.Line == lastLine) return;  // one error per line keeps cascades out
        lastLine = p.Line;
        lines.push_back(hw::Sprintf("%d:%d: %s", p.Line, p.Col, msg));
    }
};

class Lexer {
public:
    // The lexer keeps a view and a reference, so the source and the error list must both outlive
    // it. firstLine is the number given to the first source line, which shifts all reported
    // positions together.
    Lexer(std::string_view s, Errors& e, int firstLine) : src(s), errs(e), line(firstLine) {}

    // Turns the whole source into tokens before parsing starts. needSemi remembers whether the
    // previous token can end a statement; if a line end or the end of input follows such a token,
    // a semicolon is inserted. For "x = 1" and a line end the list is x, =, 1, Semi, while a line
    // ending in "+" or "," simply continues on the next line.
    std::vector<Token> All() {
        std::vector<Token> out;
        bool needSemi = false;
        for (;;) {
            // Skip blanks and comments; a line end may insert a semicolon.
            bool newline = false;
            // Position of the first line end in the gap between two tokens, so an error about the
            // inserted semicolon points at the line just finished and not at the next token, which
            // may be many blank lines further down.
            Pos nlPos;
            for (;;) {
                if (i >= src.size()) break;
                char c = src[i];
                if (c == '\n') {
                    if (!newline) nlPos = pos();
                    newline = true;
                    advance();
                } else if (c == ' ' || c == '\t' || c == '\r') {
                    advance();
                } else if (c == '/' && i + 1 < src.size() && src[i + 1] == '/') {
                    while (i < src.size() && src[i] != '\n') advance();
                } else if (c == '/' && i + 1 < src.size() && src[i + 1] == '*') {
                    // The opening position is saved because an unterminated comment is only
                    // noticed at the end of input, where the current position would be of little
                    // help.
                    Pos start = pos();
                    advance(), advance();
                    bool closed = false;
                    while (i < src.size()) {
                        if (src[i] == '*' && i + 1 < src.size() && src[i + 1] == '/') {
                            advance(), advance();
                            closed = true;
                            break;
                        }
                        // A line end inside a block comment counts like one outside it, so a
                        // comment that spans lines after "return" still ends the statement.
                        if (src[i] == '\n' && !newline) nlPos = pos(), newline = true;
                        advance();
                    }
                    if (!closed) errs.add(start, "comment not terminated");
                } else {
                    break;
                }
            }
            // The semicolon goes out before the next token is read. A run of blank lines gives
            // only one, since needSemi is cleared and an inserted semicolon does not set it again.
            if (newline && needSemi) {
                out.push_back({Tk::Semi, "\n", nlPos, true});
                needSemi = false;
            }
            if (i >= src.size()) {
                // Source without a final line end still gets its closing semicolon, so the last
                // declaration parses the same with or without it.
                if (needSemi) out.push_back({Tk::Semi, "\n", pos(), true});
                out.push_back({Tk::Eof, "", pos(), false});
                return out;
            }
            Token t = next();
            // Kinds after which a line end terminates a statement: names, literals, four keywords,
            // and the closing or postfix operators. Because "{" is absent, a block may open at the
            // end of a line; because "}" is present, an else on the line after the brace no longer
            // belongs to its if.
            needSemi = t.K == Tk::Ident || t.K == Tk::Int || t.K == Tk::Float || t.K == Tk::Imag || t.K == Tk::Char ||
                       t.K == Tk::String ||
                       (t.K == Tk::Keyword && (t.Text == "break" || t.Text == "continue" ||
                                               t.Text == "fallthrough" || t.Text == "return")) ||
                       (t.K == Tk::Op && (t.Text == "++" || t.Text == "--" || t.Text == ")" || t.Text == "]" ||
                                          t.Text == "}"));
            out.push_back(std::move(t));
        }
    }

private:
    std::string_view src;
    Errors& errs;
    size_t i = 0;
    int line, col = 1;

    Pos pos() const { return {line, col}; }
    // The one place that moves the cursor, so line and column stay in step with it. Columns count
    // bytes: a two-byte UTF-8 character advances the column by two. The caller must have checked
    // that input remains.
    void advance() {
        if (src[i] == '\n') ++line, col = 1;
        else ++col;
        ++i;
    }
    // Bytes from 0x80 up are accepted so that UTF-8 names stay in one token without being decoded.
    // The parameter is unsigned because the cctype functions are undefined for negative char
    // values.
    static bool identStart(unsigned char c) { return std::isalpha(c) || c == '_' || c >= 0x80; }
    static bool identPart(unsigned char c) { return identStart(c) || std::isdigit(c); }

    // Reads one token at the cursor. The caller must have skipped blanks and comments and checked
    // that input remains, since the first byte is read unconditionally.
    Token next() {
        Pos p = pos();
        unsigned char c = static_cast<unsigned char>(src[i]);
        size_t start = i;
        if (identStart(c)) {
            while (i < src.size() && identPart(static_cast<unsigned char>(src[i]))) advance();
            std::string t(src.substr(start, i - start));
            // Keywords are recognised only once the full name has been read, so "format" is a
            // single identifier and not "for" followed by something else.
            return {kKeywords.count(t) ? Tk::Keyword : Tk::Ident, t, p};
        }
        // A dot starts a number only when a digit follows: ".5" is a Float, while the dot in "a.b"
        // falls through to the operator table.
        if (std::isdigit(c) || (c == '.' && i + 1 < src.size() && std::isdigit(static_cast<unsigned char>(src[i + 1])))) {
            return number(p);
        }
        if (c == '"' || c == '`' || c == '\'') {
            char q = static_cast<char>(c);
            advance();
            while (i < src.size() && src[i] != q) {
                // Steps over the backslash so that the character after it cannot close the
                // literal, as in "a\"b". Backquoted strings have no escapes, so a backslash there
                // is ordinary text.
                if (src[i] == '\\' && q != '`' && i + 1 < src.size()) advance();
                // Only backquoted strings may span lines. The line end is left unread, so it still
                // triggers semicolon insertion and the damage stays on one line. This test comes
                // after the escape step, so a backslash at the end of a line does not carry the
                // literal over.
                if (src[i] == '\n' && q != '`') break;
                advance();
            }
            if (i >= src.size() || src[i] != q) {
                errs.add(p, q == '\'' ? "rune literal not terminated" : "string literal not terminated");
            } else {
                advance();
            }
            return {q == '\'' ? Tk::Char : Tk::String, std::string(src.substr(start, i - start)), p};
        }
        for (const char* op : kOps) {
            std::string_view o(op);
            // Near the end of the source substr returns fewer characters than asked for, so a
            // longer operator fails to match and no separate length check is needed.
            if (src.substr(i, o.size()) == o) {
                for (size_t k = 0; k < o.size(); ++k) advance();
                return {o == ";" ? Tk::Semi : Tk::Op, std::string(o), p};
            }
        }
        advance();
        errs.add(p, hw::Sprintf("invalid character %q", std::string(1, static_cast<char>(c))));
        return next_or_eof();
    }

    // Supplies a token in place of an invalid character, as the caller has to return one. At the
    // end of the line that is a semicolon, and because a semicolon clears needSemi, the line end
    // that follows does not add a second one.
    Token next_or_eof() {
        while (i < src.size() && (src[i] == ' ' || src[i] == '\t' || src[i] == '\r')) advance();
        if (i >= src.size() || src[i] == '\n') return {Tk::Semi, "\n", pos(), true};
        return next();
    }

    // Scans prefix, digits, fraction, exponent and imaginary suffix in that order. For "1.5e-3i"
    // the fraction and the exponent both mark a float, then the suffix makes the kind Imag; the
    // spelling is kept whole and no value is computed.
    Token number(Pos p) {
        size_t start = i;
        bool isFloat = false, hex = false;
        if (src[i] == '0' && i + 1 < src.size() && (src[i + 1] == 'x' || src[i + 1] == 'X')) {
            hex = true;
            advance(), advance();
        } else if (src[i] == '0' && i + 1 < src.size() &&
                   (src[i + 1] == 'b' || src[i + 1] == 'B' || src[i + 1] == 'o' || src[i + 1] == 'O')) {
            advance(), advance();
        }
        // In hex the letters a to f are digits, which is why the exponent test below looks for 'p'
        // instead of 'e'. So "0x1e+2" becomes the three tokens 0x1e, + and 2, while "1e+2" is one
        // Float.
        auto digitOk = [&](char ch) {
            return std::isdigit(static_cast<unsigned char>(ch)) || ch == '_' ||
                   (hex && std::isxdigit(static_cast<unsigned char>(ch)));
        };
        while (i < src.size() && digitOk(src[i])) advance();
        if (i < src.size() && src[i] == '.') {
            isFloat = true;
            advance();
            while (i < src.size() && digitOk(src[i])) advance();
        }
        if (i < src.size() && ((!hex && (src[i] == 'e' || src[i] == 'E')) || (hex && (src[i] == 'p' || src[i] == 'P')))) {
            isFloat = true;
            advance();
            if (i < src.size() && (src[i] == '+' || src[i] == '-')) advance();
            while (i < src.size() && std::isdigit(static_cast<unsigned char>(src[i]))) advance();
        }
        Tk k = isFloat ? Tk::Float : Tk::Int;
        if (i < src.size() && src[i] == 'i') {
            advance();
            k = Tk::Imag;
        }
        std::string text(src.substr(start, i - start));
        // Underscores only between digits (or after a base prefix).
        for (size_t k2 = 0; k2 < text.size(); ++k2) {
            if (text[k2] != '_') continue;
            // The scan above took underscores freely; placement is judged here on the finished
            // text. "1_000" and "0x_1F" pass, while "1__0" fails because the first underscore is
            // followed by another, and "1_" fails because nothing follows. The token is returned
            // either way, so parsing goes on.
            bool okPrev = k2 > 0 && (std::isxdigit(static_cast<unsigned char>(text[k2 - 1])) ||
                                     text[k2 - 1] == 'x' || text[k2 - 1] == 'X' || text[k2 - 1] == 'b' ||
                                     text[k2 - 1] == 'o');
            bool okNext = k2 + 1 < text.size() && std::isxdigit(static_cast<unsigned char>(text[k2 + 1]));
            if (!okPrev || !okNext) {
                errs.add(p, "'_' must separate successive digits");
                break;
            }
        }
        return {k, text, p};
    }
};

// Carries no data because fail() records the message before throwing. The handlers only have to
// find a place to resume.
struct SyntaxError {};

// Each parsing method starts at the current token and leaves the cursor just past what it
// accepted. Failure is reported by throwing SyntaxError, caught only in ParseFile and stmtList,
// which skip ahead and continue so that one run can report several errors. The token list must end
// in Eof.
class Parser {
public:
    Parser(std::vector<Token> t, Errors& e) : toks(std::move(t)), errs(e) {}

    // Parses the package clause, then declarations until Eof. An error in the package clause ends
    // the parse at once, while one in a later declaration costs only that declaration. The
    // returned File may therefore be incomplete, and Parse uses it only if no error was recorded.
    File ParseFile() {
        File f;
        skipSemis();
        if (!isKw("package")) {
            error(cur().P, hw::Sprintf("expected 'package', found %s", describe(cur())));
            return f;
        }
        try {
            next();
            f.Package = expectIdent().Text;
            expectSemi();
        } catch (SyntaxError&) {
            return f;
        }
        while (cur().K != Tk::Eof) {
            const size_t start = k;
            try {
                if (cur().K == Tk::Semi) {
                    next();
                    continue;
                }
                if (isKw("func")) {
                    f.Decls.push_back(funcDecl());
                } else if (isKw("var") || isKw("const") || isKw("type") || isKw("import")) {
                    f.Decls.push_back(genDecl());
                } else {
                    fail(cur().P, "non-declaration statement outside function body");
                }
                // At the end of input no separator is demanded; elsewhere it is what rejects two
                // declarations run together on one line.
                if (cur().K != Tk::Eof) expectSemi();
            } catch (SyntaxError&) {
                syncDecl();
            }
            // Recovery always moves on: a token that neither a declaration
            // nor the resynchronisation consumed would be retried forever.
            if (k == start) next();
        }
        return f;
    }

private:
    std::vector<Token> toks;
    Errors& errs;
    size_t k = 0;
    // Decides whether "{" after a name starts a composite literal. Statement headers set it to -1,
    // so in "if x == y {" the brace opens the body. Brackets and argument lists raise it by one,
    // so in "if f(T{1}) {" it is 0 inside the call and T{1} is read as a literal.
    int exprLev = 0;
    int nesting = 0;  // expression and block depth, bounded so deep input cannot exhaust the stack

    // One limit for every kind of nesting (brackets, blocks, operator and
    // selector chains), so deep input ends in one clear error.
    static constexpr int kMaxNesting = 256;
    static constexpr const char* kTooDeep = "expression or block nested too deeply";

    // Scope guard that counts one level of nesting for as long as it lives, so the count is also
    // restored when a SyntaxError unwinds through the method.
    struct Nest {
        Parser& p;
        explicit Nest(Parser& parser, Pos at) : p(parser) {
            if (++p.nesting > kMaxNesting) {
                // A constructor that throws never gets its destructor called, so the increment has
                // to be undone by hand. Without this, each rejected level would permanently use up
                // part of the limit for the rest of the source.
                --p.nesting;
                p.fail(at, kTooDeep);
            }
        }
        ~Nest() { --p.nesting; }
    };

    const Token& cur() const { return toks[k]; }
    // Clamped to the last token, so looking ahead near the end yields Eof instead of reading
    // outside the list.
    const Token& peek(size_t n = 1) const { return toks[std::min(k + n, toks.size() - 1)]; }
    void next() {
        // Stays on the last token, so cur() is valid however often this is called. Loops that skip
        // tokens must therefore test for Eof, or they would spin there.
        if (k + 1 < toks.size()) ++k;
    }
    bool isOp(std::string_view o) const { return cur().K == Tk::Op && cur().Text == o; }
    bool isKw(std::string_view o) const { return cur().K == Tk::Keyword && cur().Text == o; }
    void skipSemis() {
        while (cur().K == Tk::Semi) next();
    }

    static std::string describe(const Token& t) {
        switch (t.K) {
        case Tk::Eof: return "EOF";
        case Tk::Semi: return t.AutoSemi ? "newline" : "';'";
        case Tk::Ident: return hw::Sprintf("%s", t.Text);
        case Tk::Keyword: return hw::Sprintf("'%s'", t.Text);
        case Tk::Op: return hw::Sprintf("'%s'", t.Text);
        default: return t.Text;
        }
    }

    // Being noreturn, it may end a method that returns a value, as in type() and operand(). Use
    // error() instead where parsing should carry on without unwinding.
    [[noreturn]] void fail(Pos p, const std::string& msg) {
        error(p, msg);
        throw SyntaxError{};
    }
    void error(Pos p, const std::string& msg) { errs.add(p, msg); }

    void expectOp(std::string_view o) {
        if (!isOp(o)) fail(cur().P, hw::Sprintf("expected '%s', found %s", o, describe(cur())));
        next();
    }
    Token expectIdent() {
        if (cur().K != Tk::Ident) fail(cur().P, hw::Sprintf("expected identifier, found %s", describe(cur())));
        Token t = cur();
        next();
        return t;
    }
    void expectSemi() {
        if (cur().K == Tk::Semi) {
            next();
            return;
        }
        // The bracket is left for the caller to consume. This allows "{ return x }", where no line
        // end follows x and the lexer inserted nothing.
        if (isOp(")") || isOp("}")) return;  // a closing bracket may end the last element
        fail(cur().P, hw::Sprintf("expected ';', found %s", describe(cur())));
    }

    // Skips to a semicolon that is directly followed by a declaration keyword. The error may have
    // occurred inside brackets whose opening was already consumed, in which case depth goes
    // negative at their closing; the test is therefore depth <= 0 and not depth == 0.
    void syncDecl() {
        int depth = 0;
        while (cur().K != Tk::Eof) {
            if (isOp("{") || isOp("(")) ++depth;
            if (isOp("}") || isOp(")")) --depth;
            if (depth <= 0 && cur().K == Tk::Semi) {
                next();
                if (isKw("func") || isKw("var") || isKw("const") || isKw("type") || isKw("import")) return;
                continue;
            }
            next();
        }
    }

    // Skips the rest of a broken statement. It stops past the next semicolon outside nested
    // brackets, or in front of the "}" that closes the enclosing block, which blockBody still has
    // to consume. Semicolons inside a nested block do not count, so the tail of a broken statement
    // is not parsed as new statements.
    void syncStmt() {
        int depth = 0;
        while (cur().K != Tk::Eof) {
            if (isOp("{") || isOp("(") || isOp("[")) ++depth;
            if (isOp("}") || isOp(")") || isOp("]")) {
                if (depth == 0 && isOp("}")) return;  // the end of the enclosing block
                if (depth > 0) --depth;                // a stray ')' or ']' is skipped
            }
            if (depth == 0 && cur().K == Tk::Semi) {
                next();
                return;
            }
            next();
        }
    }

    // ---- Declarations.

    DeclP genDecl() {
        auto d = std::make_shared<Decl>();
        d->P = cur().P;
        d->Tok = cur().Text;
        next();
        if (isOp("(")) {
            next();
            skipSemis();
            while (!isOp(")") && cur().K != Tk::Eof) {
                d->Specs.push_back(spec(d->Tok));
                // A closing parenthesis may follow the last entry directly, as in "const (A = 1; B
                // = 2)"; between entries a semicolon or line end is required.
                if (!isOp(")")) expectSemi();
                skipSemis();
            }
            expectOp(")");
        } else {
            d->Specs.push_back(spec(d->Tok));
        }
        return d;
    }

    // Parses one entry and relies on tok to select its form. For an import only the position is
    // kept: the optional name or dot and the path are checked and passed over.
    Spec spec(const std::string& tok) {
        Spec s;
        s.P = cur().P;
        if (tok == "import") {
            if (cur().K == Tk::Ident || isOp(".")) next();
            if (cur().K != Tk::String) fail(cur().P, hw::Sprintf("expected import path, found %s", describe(cur())));
            next();
            return s;
        }
        if (tok == "type") {
            Token n = expectIdent();
            s.Names.push_back({n.Text, n.P});
            // The optional "=" is consumed without being recorded, so "type A = B" and "type A B"
            // give the same Spec.
            if (isOp("=")) next();
            s.Type = type();
            return s;
        }
        Token n = expectIdent();
        s.Names.push_back({n.Text, n.P});
        while (isOp(",")) {
            next();
            Token m = expectIdent();
            s.Names.push_back({m.Text, m.P});
        }
        // A type is tried only when something other than "=", a separator or the group's end
        // follows the names. That lets a const entry consist of names alone, whereas a var needs a
        // type, values or both: "var x" fails in the branch below.
        if (!isOp("=") && cur().K != Tk::Semi && !isOp(")")) s.Type = type();
        if (isOp("=")) {
            next();
            s.Values = exprList();
        } else if (tok == "var" && !s.Type) {
            fail(cur().P, hw::Sprintf("expected type, found %s", describe(cur())));
        }
        return s;
    }

    DeclP funcDecl() {
        auto d = std::make_shared<Decl>();
        d->IsFunc = true;
        d->P = cur().P;
        d->Tok = "func";
        next();
        if (isOp("(")) fail(cur().P, "method declarations are not supported");
        Token n = expectIdent();
        d->FuncName = {n.Text, n.P};
        signature(d->Params, d->Results);
        // A declaration without a body is accepted, and HasBody tells it apart from one whose body
        // is empty.
        if (isOp("{")) {
            d->HasBody = true;
            d->Body = blockBody();
        }
        return d;
    }

    // Reads parameters, then results. A result list in parentheses may hold several fields;
    // without parentheses a single unnamed type is read, and only if the current token can start
    // one. In "func f() {" the brace cannot, so results stay empty.
    void signature(std::vector<Field>& params, std::vector<Field>& results) {
        params = paramList();
        if (isOp("(")) {
            results = paramList();
        } else if (startsType()) {
            results.push_back({{}, type()});
        }
    }

    bool startsType() const {
        return cur().K == Tk::Ident || isOp("[") || isOp("*") || isOp("(") || isKw("struct") || isKw("map") ||
               isKw("func") || isKw("chan") || isKw("interface") || isOp("<-");
    }

    // Names and types look alike until the whole list has been seen, so entries are collected
    // first and settled afterwards. In "(a, b int)" the second entry has a type, so both are names
    // and share one Field. In "(int, string)" no entry pairs a name with a type, so the lone
    // identifiers become types.
    std::vector<Field> paramList() {
        expectOp("(");
        struct Entry {
            Token name;
            bool hasName = false;
            NodeP type;
        };
        std::vector<Entry> entries;
        bool named = false;
        while (!isOp(")") && cur().K != Tk::Eof) {
            Entry e;
            // An identifier followed by a dot is a qualified type such as pkg.T and cannot be a
            // parameter name, so it goes straight to type().
            if (cur().K == Tk::Ident && !(peek().K == Tk::Op && peek().Text == ".")) {
                Token id = cur();
                next();
                if (isOp(",") || isOp(")")) {
                    e.name = id;
                    e.hasName = true;  // a name or a type name: settled below
                } else {
                    if (isOp("...")) next();
                    e.name = id, e.hasName = true, e.type = type();
                    named = true;
                }
            } else {
                if (isOp("...")) next();
                e.type = type();
            }
            entries.push_back(std::move(e));
            if (!isOp(",")) break;
            next();
            skipSemis();
        }
        expectOp(")");
        std::vector<Field> out;
        if (!named) {
            for (auto& e : entries) {
                if (e.type) {
                    out.push_back({{}, e.type});
                } else {
                    auto id = std::make_shared<Node>();
                    id->Kind = NodeKind::Ident, id->P = e.name.P, id->Text = e.name.Text;
                    out.push_back({{}, id});
                }
            }
            return out;
        }
        // Names pile up in f until an entry brings a type, which then closes the group: "(a, b
        // int, c string)" yields {a, b: int} and {c: string}. Names left over at the end, as in
        // "(a int, b)", never received a type and are an error.
        Field f;
        for (auto& e : entries) {
            if (!e.hasName) fail(e.type ? e.type->P : cur().P, "mixed named and unnamed parameters");
            f.Names.push_back({e.name.Text, e.name.P});
            if (e.type) {
                f.Type = e.type;
                out.push_back(std::move(f));
                // The moved-from field has unspecified contents, so it is reset before the next
                // group starts collecting names.
                f = Field{};
            }
        }
        if (!f.Names.empty()) fail(f.Names.back().P, "mixed named and unnamed parameters");
        return out;
    }

    // ---- Types.

    NodeP type() {
        Pos p = cur().P;
        Nest guard(*this, p);
        if (cur().K == Tk::Ident) {
            NodeP n = ident();
            if (isOp(".")) {
                next();
                Token sel = expectIdent();
                auto s = std::make_shared<Node>();
                s->Kind = NodeKind::Selector, s->P = n->P, s->X = n, s->Text = sel.Text;
                return s;
            }
            return n;
        }
        auto n = std::make_shared<Node>();
        n->P = p;
        if (isOp("[")) {
            next();
            // X is the element type and Y the length. Y stays null for a slice, is an Ellipsis
            // node for "[...]T", and otherwise holds the length expression.
            n->Kind = NodeKind::ArrayType;
            if (isOp("]")) {
                next();
            } else if (isOp("...")) {
                auto e = std::make_shared<Node>();
                e->Kind = NodeKind::Ellipsis, e->P = cur().P;
                next();
                n->Y = e;
                expectOp("]");
            } else {
                ++exprLev;
                n->Y = expr();
                --exprLev;
                expectOp("]");
            }
            n->X = type();
            return n;
        }
        if (isOp("*")) {
            next();
            n->Kind = NodeKind::Star;
            n->X = type();
            return n;
        }
        if (isOp("(")) {
            next();
            n->Kind = NodeKind::Paren;
            n->X = type();
            expectOp(")");
            return n;
        }
        if (isKw("struct") || isKw("interface")) {
            n->Kind = isKw("struct") ? NodeKind::StructType : NodeKind::InterfaceType;
            next();
            expectOp("{");
            int depth = 1;
            // The body is passed over by counting braces, so the node records no members. The loop
            // halts on the matching "}" without consuming it; if input ends first, the expectOp
            // below reports the missing brace.
            while (depth > 0 && cur().K != Tk::Eof) {
                if (isOp("{")) ++depth;
                if (isOp("}")) --depth;
                if (depth > 0) next();
            }
            expectOp("}");
            return n;
        }
        if (isKw("map")) {
            next();
            n->Kind = NodeKind::MapType;
            expectOp("[");
            // X is the key type and Y the value type; ExprString relies on this assignment.
            n->X = type();
            expectOp("]");
            n->Y = type();
            return n;
        }
        if (isKw("chan") || isOp("<-")) {
            n->Kind = NodeKind::ChanType;
            if (isOp("<-")) next();
            next();
            if (isOp("<-")) next();
            n->X = type();
            return n;
        }
        if (isKw("func")) {
            next();
            n->Kind = NodeKind::FuncType;
            // Parsed for checking and to move the cursor; the lists are dropped, so the FuncType
            // node carries only its kind and position.
            std::vector<Field> ps, rs;
            signature(ps, rs);
            return n;
        }
        fail(p, hw::Sprintf("expected type, found %s", describe(cur())));
    }

    // ---- Statements.

    std::vector<StmtP> blockBody() {
        Nest guard(*this, cur().P);
        expectOp("{");
        std::vector<StmtP> list = stmtList();
        expectOp("}");
        return list;
    }

    // Reads statements up to the closing brace, a case or default label, or Eof, and leaves that
    // token to the caller. An error is caught here, at the innermost block, so the statements
    // after the broken one are still parsed and checked.
    std::vector<StmtP> stmtList() {
        std::vector<StmtP> list;
        while (!isOp("}") && cur().K != Tk::Eof && !isKw("case") && !isKw("default")) {
            if (cur().K == Tk::Semi) {
                next();
                continue;
            }
            const size_t start = k;
            try {
                list.push_back(stmt());
                if (!isOp("}")) expectSemi();
            } catch (SyntaxError&) {
                syncStmt();
            }
            if (k == start && !isOp("}")) next();  // always advance, as at the top level
        }
        return list;
    }

    // Chooses the statement form from its first token, with one token of lookahead for labels.
    // Whatever no keyword or bracket claims goes to simpleStmt, so an unexpected token there ends
    // in the operand error.
    StmtP stmt() {
        auto s = std::make_shared<Stmt>();
        s->P = cur().P;
        if (isKw("var") || isKw("const") || isKw("type")) {
            s->Kind = StmtKind::Decl;
            s->Decl = genDecl();
            return s;
        }
        if (isOp("{")) {
            s->Kind = StmtKind::Block;
            s->Body = blockBody();
            s->HasBody = true;
            return s;
        }
        if (isKw("if")) return ifStmt();
        if (isKw("for")) return forStmt();
        if (isKw("return")) {
            s->Kind = StmtKind::Return;
            next();
            // A bare return is recognised by what follows it: a semicolon, usually the one
            // inserted at the line end, or the closing brace. A value on the next line therefore
            // does not belong to the return.
            if (cur().K != Tk::Semi && !isOp("}")) s->Rhs = exprList();
            return s;
        }
        if (isKw("break") || isKw("continue") || isKw("goto") || isKw("fallthrough")) {
            s->Kind = StmtKind::Branch;
            s->Tok = cur().Text;
            next();
            if (cur().K == Tk::Ident) {
                s->Label = cur().Text;
                next();
            }
            return s;
        }
        if (isKw("go") || isKw("defer")) {
            s->Kind = isKw("go") ? StmtKind::Go : StmtKind::Defer;
            next();
            s->X = expr();
            return s;
        }
        if (isKw("switch") || isKw("select")) {
            s->Kind = isKw("switch") ? StmtKind::Switch : StmtKind::Select;
            next();
            int old = exprLev;
            exprLev = -1;
            while (!isOp("{") && cur().K != Tk::Eof) next();
            exprLev = old;
            expectOp("{");
            int depth = 1;
            while (depth > 0 && cur().K != Tk::Eof) {
                if (isOp("{")) ++depth;
                if (isOp("}")) --depth;
                if (depth > 0) next();
            }
            expectOp("}");
            return s;
        }
        if (cur().K == Tk::Semi) {
            s->Kind = StmtKind::Empty;
            return s;
        }
        // The scanner takes ":=" as one token, so "x := 1" cannot be mistaken for the label x.
        if (cur().K == Tk::Ident && peek().K == Tk::Op && peek().Text == ":" ) {
            s->Kind = StmtKind::Labeled;
            s->Label = cur().Text;
            next(), next();
            skipSemis();
            // The labelled statement is stored in Init. It stays null when the label stands
            // directly before the closing brace, so readers of a Labeled node must allow for that.
            if (!isOp("}")) s->Init = stmt();
            return s;
        }
        return simpleStmt(false);
    }

    // Parses an expression, assignment, increment, send or, if rangeOk is set, a range clause. The
    // left side is read as a list before the operator is known, which is how "a, b := f()" and
    // "f(x)" can share the same start.
    StmtP simpleStmt(bool rangeOk) {
        auto s = std::make_shared<Stmt>();
        s->P = cur().P;
        if (rangeOk && isKw("range")) {
            next();
            s->Kind = StmtKind::Range;
            s->X = expr();
            return s;
        }
        std::vector<NodeP> lhs = exprList();
        if (cur().K == Tk::Op) {
            const std::string& t = cur().Text;
            static const std::set<std::string, std::less<>> assignOps = {
                "=", ":=", "+=", "-=", "*=", "/=", "%=", "&=", "|=", "^=", "<<=", ">>=", "&^="};
            if (assignOps.count(t)) {
                s->Kind = StmtKind::Assign;
                s->Tok = t;
                next();
                // Only "=" and ":=" may precede range. With "+=" the keyword is left in place and
                // exprList then fails with "expected operand, found 'range'".
                if (rangeOk && isKw("range") && (s->Tok == "=" || s->Tok == ":=")) {
                    next();
                    s->Kind = StmtKind::Range;
                    s->X = expr();
                    return s;
                }
                s->Lhs = std::move(lhs);
                s->Rhs = exprList();
                return s;
            }
            if (t == "++" || t == "--") {
                s->Kind = StmtKind::IncDec;
                s->Tok = t;
                s->X = lhs[0];
                next();
                return s;
            }
            if (t == "<-") {
                s->Kind = StmtKind::Send;
                next();
                s->X = expr();
                return s;
            }
        }
        // Reached when no statement operator followed the list, so several expressions here, as in
        // "a, b" alone on a line, do not form a statement.
        if (lhs.size() > 1) fail(cur().P, hw::Sprintf("expected 1 expression, found %d", static_cast<int>(lhs.size())));
        s->Kind = StmtKind::Expr;
        s->X = lhs[0];
        s->P = lhs[0]->P;
        return s;
    }

    // Accepts "if cond" and "if init; cond". The first part is parsed before its role is known,
    // and a following semicolon makes it the Init.
    StmtP ifStmt() {
        auto s = std::make_shared<Stmt>();
        s->Kind = StmtKind::If;
        s->P = cur().P;
        next();
        int old = exprLev;
        exprLev = -1;
        if (!isOp("{")) {
            StmtP first;
            if (cur().K != Tk::Semi) first = simpleStmt(false);
            // A brace placed on the line after the condition also arrives here: the inserted
            // semicolon turns the condition into Init, "{" follows, and the message is "missing
            // condition in if statement".
            if (cur().K == Tk::Semi) {
                next();
                s->Init = first;
                if (isOp("{")) fail(cur().P, "missing condition in if statement");
                StmtP c = simpleStmt(false);
                if (c->Kind != StmtKind::Expr) fail(c->P, "cannot use assignment as value");
                s->X = c->X;
            } else {
                if (!first || first->Kind != StmtKind::Expr) fail(s->P, "cannot use assignment as value");
                s->X = first->X;
            }
        } else {
            fail(cur().P, "missing condition in if statement");
        }
        // Restored before the body is read, since composite literals are allowed again inside the
        // braces.
        exprLev = old;
        s->Body = blockBody();
        s->HasBody = true;
        // The else must follow "}" on the same line. After a line end the current token is a
        // semicolon, so the if ends here and the else is rejected as the start of a new statement.
        if (isKw("else")) {
            next();
            if (isKw("if")) {
                s->Else = ifStmt();
            } else if (isOp("{")) {
                auto b = std::make_shared<Stmt>();
                b->Kind = StmtKind::Block;
                b->P = cur().P;
                b->Body = blockBody();
                b->HasBody = true;
                s->Else = b;
            } else {
                fail(cur().P, "else must be followed by if or statement block");
            }
        }
        return s;
    }

    // Covers the endless loop, the condition-only loop, the three-part loop and the range loop.
    // Parts that are left out stay null, so "for {" and "for ;; {" both yield a For with no Init,
    // X or Post.
    StmtP forStmt() {
        auto s = std::make_shared<Stmt>();
        s->Kind = StmtKind::For;
        s->P = cur().P;
        next();
        int old = exprLev;
        exprLev = -1;
        if (!isOp("{")) {
            StmtP s1, s2, s3;
            if (cur().K != Tk::Semi) s1 = simpleStmt(true);
            if (s1 && s1->Kind == StmtKind::Range) {
                exprLev = old;
                s1->Body = blockBody();
                s1->P = s->P;
                // simpleStmt has already built the Range node, so that node is returned in place
                // of the For and takes over the position of the for keyword.
                return s1;
            }
            if (cur().K == Tk::Semi) {
                next();
                if (cur().K != Tk::Semi) s2 = simpleStmt(false);
                // The second semicolon is required even without a post statement: "for i := 0; i <
                // 3 {" fails with "expected ';', found '{'".
                expectSemiStrict();
                if (!isOp("{")) s3 = simpleStmt(false);
                s->Init = s1;
                if (s2) {
                    if (s2->Kind != StmtKind::Expr) fail(s2->P, "cannot use assignment as value");
                    s->X = s2->X;
                }
                s->Post = s3;
            } else {
                if (!s1 || s1->Kind != StmtKind::Expr) fail(s->P, "expected for loop condition");
                s->X = s1->X;
            }
        }
        exprLev = old;
        s->Body = blockBody();
        s->HasBody = true;
        return s;
    }

    void expectSemiStrict() {
        if (cur().K != Tk::Semi) fail(cur().P, hw::Sprintf("expected ';', found %s", describe(cur())));
        next();
    }

    // ---- Expressions.

    std::vector<NodeP> exprList() {
        std::vector<NodeP> list{expr()};
        while (isOp(",")) {
            next();
            list.push_back(expr());
        }
        return list;
    }

    // Binding strength from 1 (loosest) to 5. Zero means not a binary operator and is below the
    // lowest level asked for, so such a token ends the expression. "<-" is among these, which
    // leaves it for simpleStmt to read as a send.
    static int precedence(const Token& t) {
        if (t.K != Tk::Op) return 0;
        const std::string& o = t.Text;
        if (o == "||") return 1;
        if (o == "&&") return 2;
        if (o == "==" || o == "!=" || o == "<" || o == "<=" || o == ">" || o == ">=") return 3;
        if (o == "+" || o == "-" || o == "|" || o == "^") return 4;
        if (o == "*" || o == "/" || o == "%" || o == "<<" || o == ">>" || o == "&" || o == "&^") return 5;
        return 0;
    }

    NodeP expr() { return binary(1); }

    // Precedence climbing. For "a + b * c" the "+" has level 4 and the right side is read at level
    // 5, which still takes "* c". For "a - b - c" that right side refuses the second "-", so the
    // loop wraps the first result and gives (a - b) - c.
    NodeP binary(int prec) {
        NodeP x = unary();
        int chain = 0;
        for (;;) {
            int p = precedence(cur());
            if (p < prec) return x;
            // A left-associative chain deepens the tree without deepening this recursion, so it is
            // counted separately; ExprString and NodeDump recurse once per level. Directly in a
            // function body nesting is 1, so 255 operators at one level pass and the next one
            // fails.
            if (++chain + nesting > kMaxNesting) fail(cur().P, kTooDeep);
            auto n = std::make_shared<Node>();
            n->Kind = NodeKind::Binary;
            n->Text = cur().Text;
            n->P = x->P;
            next();
            n->X = x;
            n->Y = binary(p + 1);
            x = n;
        }
    }

    // Prefix operators nest to the right, so "!-x" is "!" applied to "-x". Operators bind looser
    // than suffixes because primary() runs innermost: "&T{1}" takes the address of the whole
    // literal.
    NodeP unary() {
        Nest guard(*this, cur().P);
        if (cur().K == Tk::Op && (cur().Text == "+" || cur().Text == "-" || cur().Text == "!" || cur().Text == "^" ||
                                  cur().Text == "&" || cur().Text == "<-" || cur().Text == "*")) {
            auto n = std::make_shared<Node>();
            n->P = cur().P;
            n->Text = cur().Text;
            // Dereference and pointer type share the Star kind, since "*T" in an expression cannot
            // be told apart by syntax alone.
            n->Kind = cur().Text == "*" ? NodeKind::Star : NodeKind::Unary;
            next();
            n->X = unary();
            return n;
        }
        return primary();
    }

    NodeP ident() {
        Token t = expectIdent();
        auto n = std::make_shared<Node>();
        n->Kind = NodeKind::Ident, n->P = t.P, n->Text = t.Text;
        return n;
    }

    NodeP operand() {
        Pos p = cur().P;
        if (cur().K == Tk::Ident) return ident();
        if (cur().K == Tk::Int || cur().K == Tk::Float || cur().K == Tk::Imag || cur().K == Tk::Char ||
            cur().K == Tk::String) {
            auto n = std::make_shared<Node>();
            n->Kind = NodeKind::BasicLit, n->P = p, n->Text = cur().Text;
            n->Lit = cur().K == Tk::Int     ? LitKind::Int
                     : cur().K == Tk::Float ? LitKind::Float
                     : cur().K == Tk::Imag  ? LitKind::Imag
                     : cur().K == Tk::Char  ? LitKind::Char
                                            : LitKind::String;
            next();
            return n;
        }
        if (isOp("(")) {
            next();
            ++exprLev;
            auto n = std::make_shared<Node>();
            n->Kind = NodeKind::Paren, n->P = p;
            n->X = expr();
            --exprLev;
            expectOp(")");
            return n;
        }
        if (isKw("func")) {
            next();
            auto n = std::make_shared<Node>();
            n->Kind = NodeKind::FuncLit, n->P = p;
            // Signature and body are parsed so that errors inside them are reported, but they are
            // not attached to the node; only the kind and position survive.
            std::vector<Field> ps, rs;
            signature(ps, rs);
            if (isOp("{")) {
                // Raises the level so that a function literal inside a statement header, where it
                // is -1, can use composite literals in its own body.
                ++exprLev;
                blockBody();
                --exprLev;
            }
            return n;
        }
        // Types are valid operands because they start conversions and literals and appear as
        // arguments, as in "[]int{1}" or "make(map[string]int)". The suffix loop in primary()
        // handles what follows.
        if (isOp("[") || isKw("struct") || isKw("map") || isKw("chan") || isKw("interface")) return type();
        fail(p, hw::Sprintf("expected operand, found %s", describe(cur())));
    }

    // Reads an operand and then wraps it in one node per suffix, so "a.b(c)" becomes a Call whose
    // X is the Selector a.b. Nodes take the position of the leftmost operand.
    NodeP primary() {
        NodeP x = operand();
        int chain = 0;
        for (;;) {
            // Suffixes deepen the tree in a loop, so they are counted like operator chains. The
            // first pass counts as well: a plain operand at nesting 256 already fails, while one
            // at 255 is accepted.
            if (++chain + nesting > kMaxNesting) fail(cur().P, kTooDeep);
            if (isOp(".")) {
                next();
                if (isOp("(")) {
                    next();
                    auto n = std::make_shared<Node>();
                    n->Kind = NodeKind::TypeAssert, n->P = x->P, n->X = x;
                    // For "x.(type)" Y stays null, which is how it differs from an assertion to a
                    // named type.
                    if (isKw("type")) next();
                    else n->Y = type();
                    expectOp(")");
                    x = n;
                    continue;
                }
                Token sel = expectIdent();
                auto n = std::make_shared<Node>();
                n->Kind = NodeKind::Selector, n->P = x->P, n->X = x, n->Text = sel.Text;
                x = n;
            } else if (isOp("[")) {
                next();
                ++exprLev;
                auto n = std::make_shared<Node>();
                n->P = x->P, n->X = x;
                if (isOp(":")) {
                    n->Kind = NodeKind::Slice;
                } else {
                    n->List.push_back(expr());
                    n->Kind = NodeKind::Index;
                }
                if (isOp(":")) {
                    n->Kind = NodeKind::Slice;
                    while (!isOp("]") && cur().K != Tk::Eof) next();
                } else {
                    // Several entries are kept so that "f[int, string]" fits the same node as
                    // "a[i]". A trailing comma is allowed.
                    while (isOp(",")) {
                        next();
                        if (isOp("]")) break;
                        n->List.push_back(expr());
                    }
                }
                --exprLev;
                expectOp("]");
                x = n;
            } else if (isOp("(")) {
                next();
                ++exprLev;
                auto n = std::make_shared<Node>();
                n->Kind = NodeKind::Call, n->P = x->P, n->X = x;
                skipSemis();
                while (!isOp(")") && cur().K != Tk::Eof) {
                    n->List.push_back(expr());
                    if (isOp("...")) next();
                    if (!isOp(",")) break;
                    next();
                    skipSemis();
                }
                --exprLev;
                // A semicolon inserted after the last argument is not skipped, so when ")" stands
                // on its own line the argument before it needs a trailing comma.
                expectOp(")");
                x = n;
            } else if (isOp("{") && (x->Kind == NodeKind::ArrayType ||
                                     (exprLev >= 0 && (x->Kind == NodeKind::Ident || x->Kind == NodeKind::Selector ||
                                                       x->Kind == NodeKind::StructType ||
                                                       x->Kind == NodeKind::MapType)))) {
                next();
                ++exprLev;
                auto n = std::make_shared<Node>();
                n->Kind = NodeKind::Composite, n->P = x->P, n->X = x;
                skipSemis();
                while (!isOp("}") && cur().K != Tk::Eof) {
                    // An element may leave out its type, as in "[]T{{1}, {2}}". Such an element
                    // starts with a brace, which expr() would reject.
                    NodeP e = isOp("{") ? bareComposite() : expr();
                    if (isOp(":")) {
                        auto kv = std::make_shared<Node>();
                        kv->Kind = NodeKind::KeyValue, kv->P = e->P, kv->X = e;
                        next();
                        kv->Y = isOp("{") ? bareComposite() : expr();
                        e = kv;
                    }
                    n->List.push_back(e);
                    if (!isOp(",")) break;
                    next();
                    skipSemis();
                }
                // Unlike a call, a literal accepts a line end after its last element without a
                // comma; the inserted semicolon is dropped here.
                skipSemis();
                --exprLev;
                expectOp("}");
                x = n;
            } else {
                return x;
            }
        }
    }

    // Checks only that the braces balance. The node has neither a type in X nor elements in List,
    // so ExprString prints it as "{}".
    NodeP bareComposite() {
        auto n = std::make_shared<Node>();
        n->Kind = NodeKind::Composite, n->P = cur().P;
        expectOp("{");
        int depth = 1;
        while (depth > 0 && cur().K != Tk::Eof) {
            if (isOp("{")) ++depth;
            if (isOp("}")) --depth;
            if (depth > 0) next();
        }
        expectOp("}");
        return n;
    }
};

// Node names for NodeDump. The fallback after the switch is reached only by a value without a
// case, so a new NodeKind needs its own entry here.
const char* kindName(NodeKind k) {
    switch (k) {
    case NodeKind::Ident: return "Ident";
    case NodeKind::BasicLit: return "BasicLit";
    case NodeKind::Paren: return "ParenExpr";
    case NodeKind::Selector: return "SelectorExpr";
    case NodeKind::Index: return "IndexExpr";
    case NodeKind::Slice: return "SliceExpr";
    case NodeKind::TypeAssert: return "TypeAssertExpr";
    case NodeKind::Call: return "CallExpr";
    case NodeKind::Star: return "StarExpr";
    case NodeKind::Unary: return "UnaryExpr";
    case NodeKind::Binary: return "BinaryExpr";
    case NodeKind::Composite: return "CompositeLit";
    case NodeKind::KeyValue: return "KeyValueExpr";
    case NodeKind::FuncLit: return "FuncLit";
    case NodeKind::ArrayType: return "ArrayType";
    case NodeKind::StructType: return "StructType";
    case NodeKind::FuncType: return "FuncType";
    case NodeKind::MapType: return "MapType";
    case NodeKind::ChanType: return "ChanType";
    case NodeKind::InterfaceType: return "InterfaceType";
    case NodeKind::Ellipsis: return "Ellipsis";
    }
    return "Node";
}

const char* litName(LitKind k) {
    switch (k) {
    case LitKind::Int: return "INT";
    case LitKind::Float: return "FLOAT";
    case LitKind::Imag: return "IMAG";
    case LitKind::Char: return "CHAR";
    case LitKind::String: return "STRING";
    }
    return "?";
}

}  // namespace

hw::Result<File> Parse(std::string_view src) { return Parse(src, 1); }

// The lexer runs to the end before the parser starts, so lexical errors are listed first. Recovery
// only serves to find more errors: a single recorded message makes the whole call fail, with the
// messages joined by line ends, and the partial tree is discarded.
hw::Result<File> Parse(std::string_view src, int firstLine) {
    Errors errs;
    Lexer lx(src, errs, firstLine);
    std::vector<Token> toks = lx.All();
    Parser p(std::move(toks), errs);
    File f = p.ParseFile();
    if (!errs.lines.empty()) {
        std::string msg;
        for (size_t i = 0; i < errs.lines.size(); ++i) {
            if (i > 0) msg += "\n";
            msg += errs.lines[i];
        }
        return hw::Fail(hw::Error(msg));
    }
    return f;
}

// Rebuilds source-like text with normalised spacing; a null node gives an empty string, which also
// covers literals without a type. Parentheses are printed from Paren nodes and not added, so
// "(a+b)*c" comes back as "(a + b) * c" with its grouping intact.
std::string ExprString(const Node* n) {
    if (!n) return "";
    switch (n->Kind) {
    case NodeKind::Ident:
    case NodeKind::BasicLit: return n->Text;
    case NodeKind::Paren: return "(" + ExprString(n->X.get()) + ")";
    case NodeKind::Selector: return ExprString(n->X.get()) + "." + n->Text;
    case NodeKind::Index: {
        std::string s = ExprString(n->X.get()) + "[";
        for (size_t i = 0; i < n->List.size(); ++i) s += (i ? ", " : "") + ExprString(n->List[i].get());
        return s + "]";
    }
    // Bounds are left out of the text, so two slices of the same operand print alike.
    case NodeKind::Slice: return ExprString(n->X.get()) + "[:]";
    case NodeKind::TypeAssert: return ExprString(n->X.get()) + ".(" + ExprString(n->Y.get()) + ")";
    case NodeKind::Call: {
        std::string s = ExprString(n->X.get()) + "(";
        for (size_t i = 0; i < n->List.size(); ++i) s += (i ? ", " : "") + ExprString(n->List[i].get());
        return s + ")";
    }
    case NodeKind::Star: return "*" + ExprString(n->X.get());
    case NodeKind::Unary: return n->Text + ExprString(n->X.get());
    case NodeKind::Binary: return ExprString(n->X.get()) + " " + n->Text + " " + ExprString(n->Y.get());
    case NodeKind::Composite: {
        std::string s = ExprString(n->X.get()) + "{";
        for (size_t i = 0; i < n->List.size(); ++i) s += (i ? ", " : "") + ExprString(n->List[i].get());
        return s + "}";
    }
    case NodeKind::KeyValue: return ExprString(n->X.get()) + ": " + ExprString(n->Y.get());
    case NodeKind::FuncLit: return "func literal";
    case NodeKind::ArrayType:
        // The null test separates the forms: "[]int" has no Y, while "[4]int" prints its length
        // and "[...]int" its Ellipsis.
        return "[" + (n->Y ? ExprString(n->Y.get()) : std::string()) + "]" + ExprString(n->X.get());
    case NodeKind::StructType: return "struct{...}";
    case NodeKind::FuncType: return "func(...)";
    case NodeKind::MapType: return "map[" + ExprString(n->X.get()) + "]" + ExprString(n->Y.get());
    case NodeKind::ChanType: return "chan " + ExprString(n->X.get());
    case NodeKind::InterfaceType: return "interface{...}";
    case NodeKind::Ellipsis: return "...";
    }
    return "";
}

// Debug text that follows X and Y recursively. Entries in List are not shown, so the dump of a
// call contains the callee but not its arguments.
std::string NodeDump(const Node* n) {
    if (!n) return "nil";
    std::string s = hw::Sprintf("&ast.%s{Pos: %d:%d", kindName(n->Kind), n->P.Line, n->P.Col);
    if (n->Kind == NodeKind::BasicLit) s += hw::Sprintf(", Kind: %s, Value: %q", litName(n->Lit), n->Text);
    else if (!n->Text.empty()) s += hw::Sprintf(", Text: %q", n->Text);
    if (n->X) s += ", X: " + NodeDump(n->X.get());
    if (n->Y) s += ", Y: " + NodeDump(n->Y.get());
    return s + "}";
}

std::string StmtDump(const Stmt* st) {
    // Indexed by the numeric value of StmtKind, so the order here must match the enum exactly. A
    // kind added or moved there without the same change here would print wrong names or read
    // outside the array.
    static const char* names[] = {"BlockStmt", "DeclStmt",   "ExprStmt",      "IncDecStmt", "AssignStmt",
                                  "IfStmt",    "ForStmt",    "RangeStmt",     "BranchStmt", "ReturnStmt",
                                  "SwitchStmt", "TypeSwitchStmt", "SelectStmt", "GoStmt",   "DeferStmt",
                                  "SendStmt",  "LabeledStmt", "EmptyStmt"};
    // The statement is read without a null test, unlike the nodes in NodeDump, so the caller must
    // pass a valid pointer.
    std::string s = hw::Sprintf("&ast.%s{Pos: %d:%d", names[static_cast<int>(st->Kind)], st->P.Line, st->P.Col);
    if (!st->Label.empty()) s += hw::Sprintf(", Label: %q", st->Label);
    if (st->X) s += ", X: " + NodeDump(st->X.get());
    return s + "}";
}

}  // namespace drovik::shader::ast
