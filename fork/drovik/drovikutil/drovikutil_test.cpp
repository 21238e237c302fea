/*
 * Brings up the engine on a recording driver with a stub shader compiler, then loads the glyph
 * sheet and checks its identity, size and a few pixels. The layers are initialised before the
 * sheet, since loading it creates an engine image.
 */
#include <gtest/gtest.h>

#include "fork/drovik/drovikutil/drovikutil.hpp"
#include "fork/drovik/internal/atlas/atlas.hpp"
#include "fork/drovik/internal/buffered/buffered.hpp"
#include "fork/drovik/internal/graphicsdriver/recorddriver/recorddriver.hpp"

namespace drovik::drovikutil {
namespace {

// Ignores the source and gives every shader the same uniform layout, so no real shader text is
// needed.
hw::Result<std::shared_ptr<shaderir::Program>> compile(std::string_view) {
    auto p = std::make_shared<shaderir::Program>();
    auto v2 = shaderir::MakeType(shaderir::BasicType::Vec2);
    p->UniformNames = {"a", "b", "c", "d", "e", "f", "g"};
    p->Uniforms = {v2, shaderir::MakeArray(v2, 4), v2, v2, shaderir::MakeArray(v2, 4), shaderir::MakeArray(v2, 4),
                   shaderir::MakeType(shaderir::BasicType::Mat4)};
    p->Unit = shaderir::UnitPixels;
    return p;
}

TEST(DebugPrint, GlyphSheetLoadsOnce) {
    // Static, so the address handed to the engine outlives the test body.
    static recorddriver::Graphics g;
    SetShaderCompiler(compile);
    SetBuiltinShaderSource([](int, int, bool) -> std::string_view { return "builtin"; });
    atlas::Init(compile, "nearest", "linear");
    buffered::Init();
    ui::Init();
    ui::SetGraphicsDriver(&g);
    ui::SetFrameReader([](const std::function<void()>& f) {
        (void)atlas::BeginFrame(&g);
        // Runs inside a frame opened and closed just for it.
        f();
        (void)atlas::EndFrame(&g);
    });
    EXPECT_EQ(GlyphSheet(), nullptr);
    Init();
    Image* sheet = GlyphSheet();
    ASSERT_NE(sheet, nullptr);
    Init();
    EXPECT_EQ(GlyphSheet(), sheet);
    // 32 cells of 6 across and 8 rows of 16 down make 192 by 128, room for 256 code points.
    EXPECT_EQ(sheet->Bounds(), Rectangle::Rect(0, 0, 192, 128));

    // Cells of 6 x 16 in rows of 32 code points; 'A' (65) starts at (6, 32),
    // its top row ".###." drawn 4 rows down.
    const std::array<std::uint8_t, 4> white = {255, 255, 255, 255}, clear = {0, 0, 0, 0};
    EXPECT_EQ(sheet->At(6, 36), clear);
    EXPECT_EQ(sheet->At(7, 36), white);
    EXPECT_EQ(sheet->At(6, 37), white);
    EXPECT_EQ(sheet->At(0, 0), clear);     // control codes have no glyph
    EXPECT_EQ(sheet->At(191, 127), clear);  // nor do the upper cells
}

}  // namespace
}  // namespace drovik::drovikutil
