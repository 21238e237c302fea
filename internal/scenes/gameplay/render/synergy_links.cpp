/*
 * Gathers synergy and co-op lines in one shared batch and draws them together. drawSynergyLinks
 * empties the batch, has both append functions fill it, then draws and empties it again, so no
 * line carries over into the next use. The append functions leave the final draw to their caller.
 */
#include <cmath>

#include "internal/data/towers.hpp"
#include "internal/scenes/gameplay/render/layers.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/towers/synergy.hpp"
#include "internal/scenes/gameplay/world/world.hpp"

// The lines between the towers of every formed synergy, each pair a soft
// gradient from one tower's colour to the other's, breathing slowly.

namespace hw::gameplay::render {

void appendSynergyLinkLines(frameCtx& f, shapes::LineBatch& b) {
    // Swings between 0.2 and 1, so the links dim but never go out.
    const double o = 0.6 + 0.4 * std::sin(3 * f.t);
    struct pass {
        std::uint8_t alpha;
        double width;
    };
    // Wide and faint first, narrow and bright last, so the overlap reads as a soft glow around a
    // core.
    const pass passes[] = {{byteOf(20 * o), 6}, {byteOf(50 * o), 3}, {byteOf(120 * o), 1}};
    for (const activeSynergy& r : activeSynergies(f.w)) {
        const auto members = synergyTowers(f.w, r);
        // Starting j at i + 1 takes each pair once: four members give six pairs, hence 18 lines.
        for (size_t i = 0; i < members.size(); ++i)
            for (size_t j = i + 1; j < members.size(); ++j) {
                const Tower *a = members[i], *c = members[j];
                const auto *da = towerDef(a), *dc = towerDef(c);
                if (da == nullptr || dc == nullptr) continue;
                for (const pass& p : passes)
                    addGradientLine(f, b, fromData(da->Color, p.alpha), fromData(dc->Color, p.alpha), a->Pos.X,
                                    a->Pos.Y, c->Pos.X, c->Pos.Y, p.width);
            }
    }
}

// Each co-op link as ten dashes alternating the two seats' colours.
void appendCoopLinkLines(frameCtx& f, shapes::LineBatch& b) {
    if (f.in.coopLinks.empty()) return;
    const double pulse = 0.7 + 0.3 * std::sin(4 * f.t);
    // The pulse runs from 0.4 to 1, so alpha peaks at 145, or at 220 in unison.
    const std::uint8_t alpha = byteOf(std::trunc((f.in.coopUnison ? 220 : 145) * pulse));
    const double width = f.in.coopUnison ? 4 : 2;
    const RGBA seat[2] = {{0, 255, 255, alpha}, {255, 0, 255, alpha}};
    for (const coopLinkLine& l : f.in.coopLinks) {
        const double dx = l.bx - l.ax, dy = l.by - l.ay;
        for (int i = 0; i < 10; ++i) {
            // A dash fills 72 % of its tenth and leaves the rest as a gap.
            const double s0 = i / 10.0, s1 = (i + 0.72) / 10.0;
            addLine(f, b, seat[i & 1], l.ax + dx * s0, l.ay + dy * s0, l.ax + dx * s1, l.ay + dy * s1, width);
        }
    }
}

void drawSynergyLinks(frameCtx& f) {
    auto& b = *f.r.res.synLineBatch;
    b.Reset();
    appendSynergyLinkLines(f, b);
    appendCoopLinkLines(f, b);
    b.Draw(f.dst);
    b.Reset();
}

}  // namespace hw::gameplay::render
