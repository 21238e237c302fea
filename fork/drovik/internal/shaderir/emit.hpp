/*
 * Walks a block tree and turns each statement into indented lines of shader text. EmitBlock
 * recurses into nested blocks itself and calls back into the generator for whatever differs
 * between languages, while the generator's own block method can simply forward here. The lines are
 * returned in source order, and a statement kind it does not know yields a "?(...)" marker line.
 */
#pragma once

// What the GLSL and HLSL back ends write alike: number literals and the
// statements of a block. A back end passes itself as the generator G, which
// offers expr, initVariable, typeString and localVariableName for its own
// language, entryReturn for a return inside an entry point, and
// discardReturn for the line after a discard.

#include <string>
#include <vector>

#include "fork/drovik/internal/shaderir/program.hpp"
#include "internal/core/format.hpp"

namespace drovik::shaderir {

// A constant as a literal of both languages: "true", "3", "2.0", "5.0000000000e-01".
std::string ConstantToNumberLiteral(const Constant& c);

// The comparison of a counted loop's condition.
std::string LoopCompareString(Op op);

// top is the outermost block of the function and stays the same through the recursion, because
// generators name locals by it; b is the block being written and level its nesting depth. A null b
// gives no lines.
template <class G>
std::vector<std::string> EmitBlock(G& g, const Program& p, const Block& top, const Block* b, int level) {
    std::vector<std::string> lines;
    if (!b) return lines;
    // Level 0 is already inside the function's braces, so it gets one tab.
    std::string indent(static_cast<size_t>(level + 1), '\t');
    auto append = [&](const std::vector<std::string>& more) { lines.insert(lines.end(), more.begin(), more.end()); };
    for (size_t i = 0; i < b->LocalVars.size(); ++i) {
        // Locals are numbered across the whole function: with an offset of 5, the second variable
        // of this block is number 6. Passing true asks for a declaration along with the zero
        // value.
        append(g.initVariable(top, *b, b->LocalVarIndexOffset + static_cast<int>(i), true, level));
    }
    for (const auto& s : b->Stmts) {
        switch (s.Type) {
        case StmtType::StmtExpression: lines.push_back(indent + g.expr(top, s.Exprs[0]) + ";"); break;
        case StmtType::StmtBlock:
            lines.push_back(indent + "{");
            append(EmitBlock(g, p, top, s.Blocks[0].get(), level + 1));
            lines.push_back(indent + "}");
            break;
        case StmtType::StmtAssign: {
            const Expr& l = s.Exprs[0];
            if (l.Type == ExprType::ExprLocal) {
                Type t = p.LocalVariableType(top, *b, l.Index);
                // Assignment to a local array is spelled out per element, so a length of 3 gives
                // three lines, from [0] to [2]. Other targets fall through to the plain assignment
                // below.
                if (t.Main == BasicType::Array) {
                    std::string ln = g.expr(top, l), rn = g.expr(top, s.Exprs[1]);
                    for (int i = 0; i < t.Length; ++i) {
                        lines.push_back(hw::Sprintf("%s%s[%d] = %s[%d];", indent, ln, i, rn, i));
                    }
                    break;
                }
            }
            lines.push_back(hw::Sprintf("%s%s = %s;", indent, g.expr(top, l), g.expr(top, s.Exprs[1])));
            break;
        }
        // The variable is already declared, so false asks for the reset to zero alone.
        case StmtType::StmtInit: append(g.initVariable(top, *b, s.InitIndex, false, level)); break;
        case StmtType::StmtIf:
            lines.push_back(hw::Sprintf("%sif (%s) {", indent, g.expr(top, s.Exprs[0])));
            append(EmitBlock(g, p, top, s.Blocks[0].get(), level + 1));
            // The second block is the else branch and may be absent.
            if (s.Blocks.size() > 1) {
                lines.push_back(indent + "} else {");
                append(EmitBlock(g, p, top, s.Blocks[1].get(), level + 1));
            }
            lines.push_back(indent + "}");
            break;
        case StmtType::StmtFor: {
            // The type comes in two halves because an array length belongs after the name.
            auto [pre, suf] = g.typeString(s.ForVarType);
            std::string name = g.localVariableName(top, s.ForVarIndex);
            std::string op = LoopCompareString(s.ForOp);
            // The double only selects the form of the step; the text comes from the exact
            // constant. A delta of 1 gives "l0++" for a variable named l0, and an int delta of -2
            // is negated first to give "l0 -= 2". Zero would not advance the loop and gives a
            // marker.
            double d = s.ForDelta.Float64Val();
            std::string step;
            if (d == 1) step = hw::Sprintf("%s++", name);
            else if (d == -1) step = hw::Sprintf("%s--", name);
            else if (d == 0) step = hw::Sprintf("?(unexpected delta: %s)", s.ForDelta.String());
            else if (d > 0) step = hw::Sprintf("%s += %s", name, ConstantToNumberLiteral(s.ForDelta));
            else step = hw::Sprintf("%s -= %s", name, ConstantToNumberLiteral(UnaryOp(ConstOp::Sub, s.ForDelta)));
            lines.push_back(hw::Sprintf("%sfor (%s %s%s = %s; %s %s %s; %s) {", indent, pre, name, suf,
                                        ConstantToNumberLiteral(s.ForInit), name, op,
                                        ConstantToNumberLiteral(s.ForEnd), step));
            append(EmitBlock(g, p, top, s.Blocks[0].get(), level + 1));
            lines.push_back(indent + "}");
            break;
        }
        case StmtType::StmtContinue: lines.push_back(indent + "continue;"); break;
        case StmtType::StmtBreak: lines.push_back(indent + "break;"); break;
        case StmtType::StmtReturn:
            // The generator gets the first say: when it returns true it has already added its own
            // lines, and the ordinary return must not follow.
            if (g.entryReturn(top, s, indent, lines)) break;
            if (s.Exprs.empty()) lines.push_back(indent + "return;");
            else lines.push_back(hw::Sprintf("%sreturn %s;", indent, g.expr(top, s.Exprs[0])));
            break;
        case StmtType::StmtDiscard:
            lines.push_back(indent + "discard;");
            lines.push_back(indent + g.discardReturn());
            break;
        default: lines.push_back(hw::Sprintf("%s?(unexpected stmt: %d)", indent, static_cast<int>(s.Type)));
        }
    }
    return lines;
}

}  // namespace drovik::shaderir
