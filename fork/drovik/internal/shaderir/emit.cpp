/*
 * Turns constants and loop comparisons into text that both back ends can use. Input that cannot be
 * written becomes a "?(...)" marker in the output instead of an error.
 */
#include "fork/drovik/internal/shaderir/emit.hpp"

#include <cstdio>

namespace drovik::shaderir {

std::string ConstantToNumberLiteral(const Constant& c) {
    switch (c.Kind()) {
    case ConstKind::Bool: return c.BoolVal() ? "true" : "false";
    case ConstKind::Int: {
        auto [v, exact] = c.Int64Val();
        if (!exact) return hw::Sprintf("?(unexpected literal: %s)", c.String());
        return hw::Sprintf("%d", v);
    }
    case ConstKind::Float: {
        if (c.IsIntegral()) {
            // Integral floats keep a ".0" so that the literal stays a float.
            auto [v, exact] = c.Int64Val();
            if (exact) return hw::Sprintf("%d.0", v);
        }
        // Fractions land here, and so do integral floats beyond 64 bits: 1e20 becomes
        // "1.0000000000e+20".
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.10e", c.Float64Val());
        return buf;
    }
    default: return hw::Sprintf("?(unexpected literal: %s)", c.String());
    }
}

std::string LoopCompareString(Op op) {
    switch (op) {
    case Op::OpLess: return "<";
    case Op::OpLessEqual: return "<=";
    case Op::OpGreater: return ">";
    case Op::OpGreaterEqual: return ">=";
    case Op::OpEqual: return "==";
    case Op::OpNotEqual: return "!=";
    default: return hw::Sprintf("?(unexpected op: %d)", static_cast<int>(op));
    }
}

}  // namespace drovik::shaderir
