/*
 * Tests the graphics command queue from recording to driver calls. Images and shaders record
 * commands, a flush or a pixel read runs them on a recording driver, and the tests compare its
 * call log, vertices, indices and uniforms with literal expectations. The tests that need this
 * share a fixture that fixes the image and shader ids, clears the setup calls from the log and
 * records single quads. The queue manager, the vsync setting and the log output outlive a test, so
 * a test that changes them must put them back. Other tests check PNG decoding, file naming, shader
 * analysis and timing logs without a driver.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <unistd.h>

#include "fork/drovik/internal/graphicscommand/commandqueue.hpp"
#include "fork/drovik/internal/graphicscommand/image.hpp"
#include "fork/drovik/internal/graphicscommand/png.hpp"
#include "fork/drovik/internal/graphicsdriver/recorddriver/recorddriver.hpp"
#include "internal/core/log.hpp"
#include "internal/core/testing/alloc_counter.hpp"

namespace drovik::graphicscommand {
namespace {

namespace rd = recorddriver;
using shaderir::BasicType;
using shaderir::MakeArray;
using shaderir::MakeType;

// A program with the seven reserved uniforms and one user vec2 "U"; the
// factors say which dwords the shader reads.
std::shared_ptr<shaderir::Program> program(shaderir::Unit unit, bool readsRegions, bool readsUser) {
    auto p = std::make_shared<shaderir::Program>();
    // The uniforms take 48 dwords in this order: destination size at 0 and 1, source sizes at 2 to
    // 9, destination region at 10 to 13, source region origins at 14 to 21 and sizes at 22 to 29,
    // the projection matrix at 30 to 45 and U at 46 and 47. The tests index the flat array with
    // these offsets, so adding or moving a uniform shifts what they read.
    p->UniformNames = {"__imageDstTextureSize", "__imageSrcTextureSizes", "__imageDstRegionOrigin",
                       "__imageDstRegionSize", "__imageSrcRegionOrigins", "__imageSrcRegionSizes",
                       "__projectionMatrix", "U"};
    auto v2 = MakeType(BasicType::Vec2);
    p->Uniforms = {v2, MakeArray(v2, 4), v2, v2, MakeArray(v2, 4), MakeArray(v2, 4), MakeType(BasicType::Mat4), v2};
    p->Unit = unit;
    // A factor of 0 marks a dword as unread. Draws that differ only in unread dwords may be
    // merged, and the merge cases below depend on that.
    std::vector<std::uint32_t> f(48, 1);
    if (!readsRegions)
        for (int i = 10; i < 30; ++i) f[i] = 0;
    if (!readsUser) f[46] = f[47] = 0;
    p->uniformFactors = f;
    // Must agree with the factors: it is true only when none of them was cleared above.
    p->allUniformsReachable = readsRegions && readsUser;
    return p;
}

// A program shaped as the engine builds them: position, source, colour and
// custom values in, the last three out to the fragment entry, which reads
// its variable read (3 is the custom values).
std::shared_ptr<shaderir::Program> engineProgram(int read) {
    auto p = program(shaderir::UnitPixels, false, true);
    auto v2 = MakeType(BasicType::Vec2), v4 = MakeType(BasicType::Vec4);
    p->Attributes = {v2, v2, v4, v4};
    // Fragment locals count the position as 0 and then these varyings, so 1 is the source, 2 the
    // colour and 3 the custom values.
    p->Varyings = {v2, v4, v4};
    p->FragmentFunc.Block = std::make_shared<shaderir::Block>();
    // The whole fragment body is one return of one local, so that local is the only input it
    // reads.
    shaderir::Stmt ret;
    ret.Type = shaderir::StmtType::StmtReturn;
    shaderir::Expr e;
    e.Type = shaderir::ExprType::ExprLocal;
    e.Index = read;
    ret.Exprs = {e};
    p->FragmentFunc.Block->Stmts = {ret};
    return p;
}

float fl(std::uint32_t u) {
    // Uniforms are kept as dwords, so a float is read back by its bits. A numeric cast would turn
    // the dword of 1.0 into 1065353216.
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

// Gives each test a recording driver, a shader, a 100x50 destination and a 32x32 source. The ids
// start again for each test, so expected strings can name dst=1, srcs=[2 0 0 0] and shader=1; a
// null source is logged as 0.
class QueueTest : public ::testing::Test {
public:
    void SetUp() override {
        // Comes before the images and the shader are made, or their ids would depend on which
        // tests ran earlier.
        resetIDsForTest();
        // Start each test from an empty recording queue.
        ASSERT_TRUE(FlushCommands(&g, true));
        g.Calls.clear();
        shader = Shader::NewShader(program(shaderir::UnitPixels, false, true));
        // The order of creation fixes the ids: the destination takes 1 and the source 2.
        dst = Image::NewImage(100, 50, false);
        src = Image::NewImage(32, 32, false);
        // Runs the creation commands now, so that their calls are cleared with the log and a test
        // sees only what it records itself. Passing false ends no frame here.
        ASSERT_TRUE(FlushCommands(&g, false));
        g.Calls.clear();
    }
    // Without a shader argument the fixture's own is used, so a test can switch its later draws by
    // assigning that member.
    void draw(const ImagePtr& d, gd::Blend blend, Rectangle region, std::vector<std::uint32_t> u = {0, 0},
              const ShaderPtr& s = nullptr) {
        // 48 floats are four vertices of 12 floats, which is one quad; its six indices are 0 1 2 1
        // 2 3.
        std::vector<float> v(48, 0);
        d->DrawTriangles({src, nullptr, nullptr, nullptr}, v, graphics::QuadIndices, blend, region,
                         {Rectangle::Rect(0, 0, 32, 32), {}, {}, {}}, s ? s : shader, u);
    }
    // A draw onto the whole destination from one region of the source.
    void drawFrom(Rectangle srcRegion, const ShaderPtr& s) {
        std::vector<float> v(48, 0);
        dst->DrawTriangles({src, nullptr, nullptr, nullptr}, v, graphics::QuadIndices, gd::BlendSourceOver,
                           Rectangle::Rect(0, 0, 100, 50), {srcRegion, {}, {}, {}}, s, std::vector<std::uint32_t>{0, 0});
    }
    rd::Graphics g;
    ShaderPtr shader;
    ImagePtr dst, src;
};

// The cases run in order on one fixture and shader ids keep counting across them: the unread
// uniform case gets shader 2, the later source region case shader 3. Moving a case, or adding one
// that makes a shader, changes these numbers. Each case is flushed on its own, so the offsets
// start again at 0.
TEST_F(QueueTest, MergesAndReplaysDraws) {
    auto r1 = Rectangle::Rect(0, 0, 100, 50), r2 = Rectangle::Rect(10, 10, 20, 20);
    struct Case {
        const char* name;
        std::function<void(QueueTest&)> record;
        std::vector<std::string> want;
    };
    // Two quads with the same region share one entry, and 6 + 6 indices give the 12.
    const std::string draw1 = "DrawTriangles(dst=1, srcs=[2 0 0 0], shader=1, regions=[(0,0)-(100,50):12], offset=0, "
                              "blend=source-over, uniforms=48)";
    // SetVertices logs floats and then indices, so two quads are 96 and 12 and three are 144 and
    // 18. All vertices go to the driver once, ahead of the commands, which is why SetVertices
    // stands before NewShader and WritePixels in the lists. The offset of a draw counts indices,
    // not bytes.
    const Case cases[] = {
        {"same region sums indices",
         [&](QueueTest& t) {
             t.draw(t.dst, gd::BlendSourceOver, r1);
             t.draw(t.dst, gd::BlendSourceOver, r1);
         },
         {"Begin", "SetVertices(96, 12)", draw1, "End(true)"}},
        {"two regions in order",
         [&](QueueTest& t) {
             // Another destination region does not split the call. The second quad gets a region
             // entry of its own, and the entries keep the order of recording.
             t.draw(t.dst, gd::BlendSourceOver, r1);
             t.draw(t.dst, gd::BlendSourceOver, r2);
         },
         {"Begin", "SetVertices(96, 12)",
          "DrawTriangles(dst=1, srcs=[2 0 0 0], shader=1, regions=[(0,0)-(100,50):6 (10,10)-(20,20):6], offset=0, "
          "blend=source-over, uniforms=48)",
          "End(true)"}},
        {"other blend between",
         [&](QueueTest& t) {
             // The first and third draws are alike, but joining them would move one across the
             // copy between them. Three calls remain, starting at indices 0, 6 and 12.
             t.draw(t.dst, gd::BlendSourceOver, r1);
             t.draw(t.dst, gd::BlendCopy, r1);
             t.draw(t.dst, gd::BlendSourceOver, r1);
         },
         {"Begin", "SetVertices(144, 18)",
          "DrawTriangles(dst=1, srcs=[2 0 0 0], shader=1, regions=[(0,0)-(100,50):6], offset=0, blend=source-over, "
          "uniforms=48)",
          "DrawTriangles(dst=1, srcs=[2 0 0 0], shader=1, regions=[(0,0)-(100,50):6], offset=6, blend=copy, "
          "uniforms=48)",
          "DrawTriangles(dst=1, srcs=[2 0 0 0], shader=1, regions=[(0,0)-(100,50):6], offset=12, "
          "blend=source-over, uniforms=48)",
          "End(true)"}},
        {"unread uniform differs: merge",
         [&](QueueTest& t) {
             // This shader has zero factors for U, the only thing that differs between the draws,
             // so 1, 2 against 3, 4 cannot change the result.
             auto s = Shader::NewShader(program(shaderir::UnitPixels, false, false));
             t.draw(t.dst, gd::BlendSourceOver, r1, {1, 2}, s);
             t.draw(t.dst, gd::BlendSourceOver, r1, {3, 4}, s);
         },
         {"Begin", "SetVertices(96, 12)", "NewShader -> 2",
          "DrawTriangles(dst=1, srcs=[2 0 0 0], shader=2, regions=[(0,0)-(100,50):12], offset=0, "
          "blend=source-over, uniforms=48)",
          "End(true)"}},
        {"read uniform differs: no merge",
         [&](QueueTest& t) {
             // The fixture's shader does read U, so the same kind of difference must now keep the
             // draws apart.
             t.draw(t.dst, gd::BlendSourceOver, r1, {1, 2});
             t.draw(t.dst, gd::BlendSourceOver, r1, {3, 4});
         },
         {"Begin", "SetVertices(96, 12)",
          "DrawTriangles(dst=1, srcs=[2 0 0 0], shader=1, regions=[(0,0)-(100,50):6], offset=0, blend=source-over, "
          "uniforms=48)",
          "DrawTriangles(dst=1, srcs=[2 0 0 0], shader=1, regions=[(0,0)-(100,50):6], offset=6, blend=source-over, "
          "uniforms=48)",
          "End(true)"}},
        {"unread source region differs: merge",
         [&](QueueTest& t) {
             t.draw(t.dst, gd::BlendSourceOver, r1);
             t.drawFrom(Rectangle::Rect(0, 0, 16, 16), t.shader);
             t.draw(t.dst, gd::BlendSourceOver, r1);
         },
         {"Begin", "SetVertices(144, 18)",
          "DrawTriangles(dst=1, srcs=[2 0 0 0], shader=1, regions=[(0,0)-(100,50):18], offset=0, "
          "blend=source-over, uniforms=48)",
          "End(true)"}},
        {"read source region differs: no merge",
         [&](QueueTest& t) {
             // With the regions read, the first two draws still agree and merge to 12 indices. The
             // third has a 16x16 source region and starts a new call at offset 12.
             auto s = Shader::NewShader(program(shaderir::UnitPixels, true, true));
             t.drawFrom(Rectangle::Rect(0, 0, 32, 32), s);
             t.drawFrom(Rectangle::Rect(0, 0, 32, 32), s);
             t.drawFrom(Rectangle::Rect(0, 0, 16, 16), s);
         },
         {"Begin", "SetVertices(144, 18)", "NewShader -> 3",
          "DrawTriangles(dst=1, srcs=[2 0 0 0], shader=3, regions=[(0,0)-(100,50):12], offset=0, "
          "blend=source-over, uniforms=48)",
          "DrawTriangles(dst=1, srcs=[2 0 0 0], shader=3, regions=[(0,0)-(100,50):6], offset=12, "
          "blend=source-over, uniforms=48)",
          "End(true)"}},
        {"a write between: no merge",
         [&](QueueTest& t) {
             t.draw(t.dst, gd::BlendSourceOver, r1);
             // The write changes the image that both draws sample. The first draw must see the old
             // pixels and the second the new ones, so the write has to stay between them and stops
             // the merge.
             std::vector<std::uint8_t> px(4, 9);
             t.src->WritePixels(graphics::NewManagedBytes(4, [&](std::span<std::uint8_t> b) {
                 std::copy(px.begin(), px.end(), b.begin());
             }), Rectangle::Rect(0, 0, 1, 1));
             t.draw(t.dst, gd::BlendSourceOver, r1);
         },
         {"Begin", "SetVertices(96, 12)",
          "DrawTriangles(dst=1, srcs=[2 0 0 0], shader=1, regions=[(0,0)-(100,50):6], offset=0, blend=source-over, "
          "uniforms=48)",
          "WritePixels(2, (0,0)-(1,1))",
          "DrawTriangles(dst=1, srcs=[2 0 0 0], shader=1, regions=[(0,0)-(100,50):6], offset=6, blend=source-over, "
          "uniforms=48)",
          "End(true)"}},
        {"no commands, end of frame", [](QueueTest&) {}, {"Begin", "End(true)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g.Calls.clear();
        c.record(*this);
        ASSERT_TRUE(FlushCommands(&g, true));
        EXPECT_EQ(g.Calls, c.want);
    }
}

TEST_F(QueueTest, IndicesAreRebased) {
    draw(dst, gd::BlendSourceOver, Rectangle::Rect(0, 0, 100, 50));
    draw(dst, gd::BlendSourceOver, Rectangle::Rect(0, 0, 100, 50));
    ASSERT_TRUE(FlushCommands(&g, true));
    // Both quads share one vertex buffer, so the second one's indices move up by the four vertices
    // before it: 0 1 2 1 2 3 becomes 4 5 6 5 6 7.
    EXPECT_EQ(g.LastIndices, (std::vector<std::uint32_t>{0, 1, 2, 1, 2, 3, 4, 5, 6, 5, 6, 7}));
}

// With nothing recorded, only a flush that ends the frame reaches the driver; the last merge case
// shows that one giving Begin and End(true).
TEST_F(QueueTest, NoCommandsWithoutEndFrameCallsNothing) {
    ASSERT_TRUE(FlushCommands(&g, false));
    EXPECT_TRUE(g.Calls.empty());
}

TEST_F(QueueTest, ReservedUniforms) {
    for (auto unit : {shaderir::UnitPixels, shaderir::UnitTexels}) {
        SCOPED_TRACE(static_cast<int>(unit));
        auto s = Shader::NewShader(program(unit, true, true));
        // The region runs from (10,20) to (30,60), so its size is 20 by 40. It reaches past the
        // image's height of 50, and the uniforms still hold it as given.
        draw(dst, gd::BlendSourceOver, Rectangle::Rect(10, 20, 30, 60), {7, 8}, s);
        ASSERT_TRUE(FlushCommands(&g, true));
        const auto& u = g.LastUniforms;
        ASSERT_EQ(u.size(), 48u);
        // The sizes are those of the backing textures: 100x50 is held as 128x64, while 32x32 needs
        // no rounding. Dword 4 belongs to the second source, which is null and gives 0.
        EXPECT_EQ(fl(u[0]), 128);
        EXPECT_EQ(fl(u[1]), 64);
        EXPECT_EQ(fl(u[2]), 32);
        EXPECT_EQ(fl(u[4]), 0);
        if (unit == shaderir::UnitPixels) {
            EXPECT_EQ(fl(u[10]), 10);
            EXPECT_EQ(fl(u[11]), 20);
            EXPECT_EQ(fl(u[12]), 20);
            EXPECT_EQ(fl(u[13]), 40);
            EXPECT_EQ(fl(u[22]), 32);
        } else {
            // In texels the destination region is divided by the 128x64 backing size and the
            // source region by the source's own size, so the full 32 wide region becomes 32 / 32 =
            // 1.
            EXPECT_EQ(fl(u[10]), 10.0f / 128);
            EXPECT_EQ(fl(u[11]), 20.0f / 64);
            EXPECT_EQ(fl(u[12]), 20.0f / 128);
            EXPECT_EQ(fl(u[13]), 40.0f / 64);
            EXPECT_EQ(fl(u[22]), 1);
        }
        // The matrix is stored by columns: 30 holds the x scale, 35 the y scale and 42 the x
        // offset. With these, x = 0 maps to -1 and x = 128 to 1. The unit of the shader does not
        // change them.
        EXPECT_EQ(fl(u[30]), 2.0f / 128);
        EXPECT_EQ(fl(u[35]), 2.0f / 64);
        EXPECT_EQ(fl(u[42]), -1);
        // User values pass through as raw dwords, so they are compared without turning them into
        // floats.
        EXPECT_EQ(u[46], 7u);
        EXPECT_EQ(u[47], 8u);
    }
}

TEST(UniformBlock, GrowsToPowerOfTwo) {
    commandQueue::uint32sBlock b;
    b.alloc(100);
    EXPECT_EQ(b.cap, 128u);
    auto* first = b.buf.get();
    // 100 + 66 = 166 no longer fits in 128, so a larger buffer is made, though 66 alone would have
    // fitted in a fresh one of 128. The new span starts at the front of the new buffer.
    auto s = b.alloc(66);
    EXPECT_EQ(b.cap, 256u);
    EXPECT_EQ(s.data(), b.buf.get());
    // The old buffer goes to the retired list instead of being freed, so memory handed out earlier
    // is still there and the two addresses must differ.
    EXPECT_NE(first, b.buf.get());
    EXPECT_EQ(b.retired.size(), 1u);
}

TEST_F(QueueTest, DriverFailures) {
    g.FailBegin = hw::Error("begin broke");
    draw(dst, gd::BlendSourceOver, Rectangle::Rect(0, 0, 100, 50));
    auto r = FlushCommands(&g, true);
    // Vsync is on, so the end-of-frame flush waits and reports.
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().Message(), "begin broke");
    // A failed Begin stops the flush at once: no vertices, draws or End reach the driver.
    EXPECT_EQ(g.Calls, (std::vector<std::string>{"Begin"}));

    g.Calls.clear();
    // The Begin failure set above is never cleared here, yet this half expects no trace of it. The
    // test relies on an injected failure being used up by the call it breaks.
    g.FailDraw = hw::Error("draw broke");
    g.FailEnd = hw::Error("end broke");
    draw(dst, gd::BlendSourceOver, Rectangle::Rect(0, 0, 100, 50));
    // The other blend keeps this draw a command of its own, so the test can tell whether it still
    // runs after the first one failed.
    draw(dst, gd::BlendCopy, Rectangle::Rect(0, 0, 100, 50));
    r = FlushCommands(&g, true);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().Message(), "draw broke\nend broke");
    // The four calls are Begin, SetVertices, the first draw and End. The second draw is dropped,
    // but End is still called, and its error is joined to the draw's with a newline.
    ASSERT_EQ(g.Calls.size(), 4u);
    EXPECT_EQ(g.Calls.back(), "End(true)");
}

TEST_F(QueueTest, AsyncFailureIsReportedByLaterFlushes) {
    // Without vsync the end-of-frame flush does not wait for the driver, so a failure there has no
    // caller to go to yet and must be kept for a later flush.
    SetVsyncEnabled(false, &g);
    g.FailDraw = hw::Error("draw broke");
    draw(dst, gd::BlendSourceOver, Rectangle::Rect(0, 0, 100, 50));
    EXPECT_TRUE(FlushCommands(&g, true));  // handed over, not waited for
    auto r = FlushCommands(&g, true);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().Message(), "draw broke");
    // Reporting the error once does not use it up: a flush that ends no frame fails as well.
    EXPECT_FALSE(FlushCommands(&g, false));
    // Clean up the errored queue so other tests start fresh.
    auto& pool = theCommandQueueManager().queuePool;
    // The pool holds plain pointers, so the queues are deleted by hand, and the list is emptied
    // afterwards to leave no pointer to a deleted queue.
    for (auto* q : pool.queues) delete q;
    pool.queues.clear();
    // The setting is global, and the other tests count on a flush that waits and reports its own
    // errors.
    SetVsyncEnabled(true, &g);
}

TEST_F(QueueTest, BufferedWritesDropCoveredOnes) {
    auto bytes = [](int n) { return graphics::NewManagedBytes(n, [](std::span<std::uint8_t> b) { std::fill(b.begin(), b.end(), 9); }); };
    // At four bytes per pixel, 4x4 is 64 bytes and 8x8 is 256. The second write covers the first
    // completely, so nothing of the first could show and only the second is kept.
    dst->WritePixels(bytes(64), Rectangle::Rect(0, 0, 4, 4));
    dst->WritePixels(bytes(256), Rectangle::Rect(0, 0, 8, 8));
    EXPECT_EQ(dst->BufferedWrites().size(), 1u);
    src->WritePixels(bytes(256), Rectangle::Rect(0, 0, 8, 8));
    // The other way round both writes must stay, and in this order, because the small one replaces
    // only a corner of the large one.
    src->WritePixels(bytes(64), Rectangle::Rect(0, 0, 4, 4));
    EXPECT_EQ(src->BufferedWrites().size(), 2u);
    // The draw uses both images, so their buffered writes have to become commands ahead of it.
    draw(dst, gd::BlendSourceOver, Rectangle::Rect(0, 0, 100, 50));
    ASSERT_TRUE(FlushCommands(&g, true));
    // Entries 0 and 1 are Begin and SetVertices. The source's two regions share one call in the
    // order they were written, so the small one still ends up on top, and the destination's write
    // follows.
    EXPECT_EQ(g.Calls[2], "WritePixels(2, (0,0)-(8,8) (0,0)-(4,4))");
    EXPECT_EQ(g.Calls[3], "WritePixels(1, (0,0)-(8,8))");
}

TEST_F(QueueTest, ReadPixelsFlushesSynchronously) {
    auto b = graphics::NewManagedBytes(4, [](std::span<std::uint8_t> p) { p[0] = 1, p[1] = 2, p[2] = 3, p[3] = 4; });
    src->WritePixels(std::move(b), Rectangle::Rect(5, 5, 6, 6));
    std::vector<std::uint8_t> out(4);
    // The argument holds a view of the vector, so the pixels are stored straight into it and it
    // has to outlive the read.
    gd::PixelsArgs a{out, Rectangle::Rect(5, 5, 6, 6)};
    ASSERT_TRUE(src->ReadPixels(&g, std::span<const gd::PixelsArgs>(&a, 1)));
    EXPECT_EQ(out, (std::vector<std::uint8_t>{1, 2, 3, 4}));
    // The buffered write runs before the read, which therefore returns the new pixel. End(false)
    // shows that a read ends no frame.
    EXPECT_EQ(g.Calls, (std::vector<std::string>{"Begin", "WritePixels(2, (5,5)-(6,6))",
                                                 "ReadPixels(2, (5,5)-(6,6))", "End(false)"}));
}

// A frame no one sees still runs what it recorded and ends as a frame: the
// driver presents nothing, and the queue's uniforms and uploads are released
// as at a present. With nothing held the driver is not called at all.
TEST_F(QueueTest, UnseenFrameRunsItsCommandsWithoutPresent) {
    // Earlier flushes that ended no frame may have left uploads on the queue.
    for (int i = 0; i < 4 && theCommandQueueManager().current->holdsAnything(); ++i)
        ASSERT_TRUE(FlushCommands(&g, true));
    ASSERT_FALSE(theCommandQueueManager().current->holdsAnything());
    g.Calls.clear();
    ASSERT_TRUE(EndFrameWithoutPresent(&g));
    EXPECT_TRUE(g.Calls.empty());

    auto b = graphics::NewManagedBytes(4, [](std::span<std::uint8_t> p) { p[0] = p[1] = p[2] = p[3] = 9; });
    src->WritePixels(std::move(b), Rectangle::Rect(0, 0, 1, 1));
    draw(dst, gd::BlendSourceOver, Rectangle::Rect(0, 0, 100, 50));
    // Taken before the flush, so that the checks at the end look at the queue that ran these
    // commands, whatever the current one is by then.
    commandQueue* q = theCommandQueueManager().current;
    ASSERT_TRUE(EndFrameWithoutPresent(&g));
    // The commands are those of a shown frame; what differs is the last call, End(false) in place
    // of End(true).
    EXPECT_EQ(g.Calls, (std::vector<std::string>{
                           "Begin", "SetVertices(48, 6)", "WritePixels(2, (0,0)-(1,1))",
                           "DrawTriangles(dst=1, srcs=[2 0 0 0], shader=1, regions=[(0,0)-(100,50):6], offset=0, "
                           "blend=source-over, uniforms=48)",
                           "End(false)"}));
    EXPECT_EQ(q->uint32sBuffer.len, 0u);
    EXPECT_TRUE(q->finalizers.empty());
}

TEST(InternalSize, OfImages) {
    auto a = Image::NewImage(100, 50, false);
    auto s = Image::NewImage(1920, 1080, true);
    // The sides of an offscreen image round up to powers of two, while a screen image keeps its
    // exact size.
    EXPECT_EQ(a->InternalSize(), (std::pair<int, int>{128, 64}));
    EXPECT_EQ(s->InternalSize(), (std::pair<int, int>{1920, 1080}));
}

TEST(AvailableFilename, PicksFreeName) {
    auto dir = std::filesystem::temp_directory_path() / "draw_avail_test";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "out.d");
    auto touch = [](const std::filesystem::path& p) { std::ofstream(p) << "x"; };
    touch(dir / "shot.png");
    touch(dir / "shot_1.png");
    touch(dir / "out.d" / "shot");
    // Both shot.png and shot_1.png are taken, so the number goes up to 2. It is put in front of
    // the extension, not after it.
    EXPECT_EQ(*availableFilename((dir / "shot.png").string()), (dir / "shot_2.png").string());
    // The only dot is in the directory name and must not be taken for the start of an extension,
    // so the result is out.d/shot_1 and not out_1.d/shot.
    EXPECT_EQ(*availableFilename((dir / "out.d/shot").string()), (dir / "out.d/shot_1").string());
    // A name that is still free comes back unchanged, without a number.
    EXPECT_EQ(*availableFilename((dir / "new.png").string()), (dir / "new.png").string());
    std::filesystem::remove_all(dir);
}

std::vector<std::uint8_t> fileBytes(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

TEST_F(QueueTest, DumpsWriteDecodablePNGs) {
    // The process id keeps test runs that overlap in time from removing each other's files, since
    // the directory is wiped next.
    auto dir = std::filesystem::temp_directory_path() / ("draw_dump_test_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    auto img = Image::NewImage(2, 2, false);
    // Premultiplied: a half-transparent pixel.
    const std::vector<std::uint8_t> px = {255, 0, 0, 255, 0, 64, 0, 128, 0, 0, 255, 255, 0, 0, 0, 0};
    img->WritePixels(graphics::NewManagedBytes(16, [&](std::span<std::uint8_t> b) { std::copy(px.begin(), px.end(), b.begin()); }),
                     Rectangle::Rect(0, 0, 2, 2));

    auto name = img->Dump(&g, (dir / "shot_*.png").string(), false, Rectangle::Rect(0, 0, 2, 2));
    ASSERT_TRUE(name) << name.error().Message();
    // The star in the given name is replaced by the image id.
    EXPECT_EQ(*name, (dir / ("shot_" + std::to_string(img->ID()) + ".png")).string());
    auto d = DecodePNG(fileBytes(*name));
    ASSERT_TRUE(d) << d.error().Message();
    EXPECT_EQ(d->Width, 2);
    EXPECT_EQ(d->Height, 2);
    // The decoder returns premultiplied pixels, so the green 64 at alpha 128 has to come through
    // the file exactly.
    EXPECT_EQ(d->Pixels, px);

    // A black background and a part of the image.
    name = img->Dump(&g, (dir / "part.png").string(), true, Rectangle::Rect(1, 0, 2, 2));
    ASSERT_TRUE(name);
    d = DecodePNG(fileBytes(*name));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->Width, 1);
    // The rectangle is the column x = 1 over both rows. Premultiplied colour over black keeps its
    // value and only the alpha becomes 255, so (0,64,0,128) gives (0,64,0,255) and the empty pixel
    // gives (0,0,0,255).
    EXPECT_EQ(d->Pixels, (std::vector<std::uint8_t>{0, 64, 0, 255, 0, 0, 0, 255}));

    auto screen = Image::NewImage(4, 4, true);
    auto bad = screen->Dump(&g, (dir / "screen.png").string(), false, Rectangle::Rect(0, 0, 4, 4));
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().Message(), "graphicscommand: a screen image cannot be dumped");
    EXPECT_EQ(std::filesystem::file_size(dir / "screen.png"), 0u) << "the file is made before the read";
    // A file that cannot be made fails before anything is read.
    bad = screen->Dump(&g, (dir / "missing" / "screen.png").string(), false, Rectangle::Rect(0, 0, 4, 4));
    ASSERT_FALSE(bad);
    EXPECT_TRUE(bad.error().Message().starts_with("open ")) << bad.error().Message();

    // All images: the screen is skipped, each file is named by the image id.
    ImagePtr all[] = {screen, img};
    auto out = Image::DumpImages(all, &g, (dir / "images").string());
    ASSERT_TRUE(out) << out.error().Message();
    EXPECT_EQ(*out, (dir / "images").string());
    std::vector<std::string> files;
    for (auto& e : std::filesystem::directory_iterator(*out)) files.push_back(e.path().filename().string());
    // Only one file is expected, so the unspecified order of a directory listing does not matter.
    EXPECT_EQ(files, std::vector<std::string>{std::to_string(img->ID()) + ".png"});
    // The directory is taken: the next dump goes beside it.
    out = Image::DumpImages(all, &g, (dir / "images").string());
    ASSERT_TRUE(out);
    EXPECT_EQ(*out, (dir / "images_1").string());
    std::filesystem::remove_all(dir);
}

TEST(DecodePNG, RejectsJunk) {
    // Begins like a PNG signature but ends after seven bytes, one short of a whole signature.
    // Empty input must be an error too, not a crash.
    const std::vector<std::uint8_t> junk = {0x89, 'P', 'N', 'G', 1, 2, 3};
    EXPECT_FALSE(DecodePNG(junk));
    EXPECT_FALSE(DecodePNG({}));
}

// A PNG file of a signature, an image header claiming the size, a few bytes
// of compressed pixel data and the end chunk: under a hundred bytes.
std::vector<std::uint8_t> pngHeaderOnly(std::uint32_t w, std::uint32_t h) {
    // The CRC-32 that PNG uses, worked out bit by bit: it starts with all ones and is inverted at
    // the end. The chunks need right checksums, or a decoder could refuse the file for those
    // before the claimed size matters.
    auto crc = [](const std::uint8_t* p, size_t n) {
        std::uint32_t c = 0xffffffffu;
        for (size_t i = 0; i < n; ++i) {
            c ^= p[i];
            for (int k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320u ^ (c >> 1) : c >> 1;
        }
        return c ^ 0xffffffffu;
    };
    std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    auto be32 = [&](std::uint32_t v) { out.insert(out.end(), {std::uint8_t(v >> 24), std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v)}); };
    auto chunk = [&](const char* type, std::vector<std::uint8_t> data) {
        be32(static_cast<std::uint32_t>(data.size()));
        // The checksum covers the type and the data but not the length, so the start is taken
        // after the length is written. It is an index and not a pointer because the inserts can
        // move the vector's storage.
        size_t start = out.size();
        out.insert(out.end(), type, type + 4);
        out.insert(out.end(), data.begin(), data.end());
        be32(crc(out.data() + start, out.size() - start));
    };
    // After the size come 8 bits per channel, colour type 6 for RGBA, the standard compression and
    // filter methods, and no interlacing.
    chunk("IHDR", {std::uint8_t(w >> 24), std::uint8_t(w >> 16), std::uint8_t(w >> 8), std::uint8_t(w),
                   std::uint8_t(h >> 24), std::uint8_t(h >> 16), std::uint8_t(h >> 8), std::uint8_t(h), 8, 6, 0, 0, 0});
    chunk("IDAT", {0x78, 0x9c, 0x63, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01});
    chunk("IEND", {});
    return out;
}

TEST(DecodePNG, RefusesHugeClaimsBeforeAllocating) {
    struct Case {
        std::uint32_t w, h;
        const char* want;
    };
    // At four bytes per pixel the first size needs 65535 * 16383 * 4 = 4294639620 bytes, just
    // under 2^32, so a check for 32-bit overflow would let it through and the limit per side has
    // to stop it. The other two go one past 16384 on one side each.
    const Case cases[] = {
        {65535, 16383, "png: image size 65535x16383 is outside 1 to 16384 per side"},
        {16385, 1, "png: image size 16385x1 is outside 1 to 16384 per side"},
        {1, 16385, "png: image size 1x16385 is outside 1 to 16384 per side"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.want);
        auto d = DecodePNG(pngHeaderOnly(c.w, c.h));
        ASSERT_FALSE(d);
        EXPECT_EQ(d.error().Message(), c.want);
    }
    // At the limit the size passes; the missing pixel data then fails.
    auto edge = DecodePNG(pngHeaderOnly(16384, 1));
    ASSERT_FALSE(edge);
    EXPECT_EQ(edge.error().Message().find("outside"), std::string::npos) << edge.error().Message();
}

// Collects log lines for the test to check. It copies the text, as a view need not stay valid
// after the call, and returns the full length to report a complete write.
class captureLog : public hw::log::Writer {
public:
    hw::Result<size_t> Write(std::string_view line) override {
        lines.emplace_back(line);
        return line.size();
    }
    std::vector<std::string> lines;
};

TEST(FlushPhaseLog, RateLimited) {
    captureLog w;
    hw::log::SetOutput(&w);
    // The limiter keeps the time of its last line between calls, so it is reset to make the first
    // long flush loggable.
    resetFlushPhaseLogForTest();
    using std::chrono::microseconds;
    using std::chrono::nanoseconds;
    const std::int64_t t0 = 1'000'000'000'000;
    // 49.9 ms is too short to be logged. It must not start the quiet period either: the next call
    // has the same time t0 and its line is expected.
    logFlushPhasesIfNeeded(microseconds(49900), {}, {}, {}, 1, t0);
    EXPECT_TRUE(w.lines.empty());
    logFlushPhasesIfNeeded(nanoseconds(63'511'600), nanoseconds(12'000), nanoseconds(61'002'000),
                           nanoseconds(2'498'000), 412, t0);
    // At 80 ms after the logged line a long flush is still held back, and at 100 ms it is logged.
    // The dropped call must not restart the wait, or the last one would come only 20 ms into it.
    logFlushPhasesIfNeeded(microseconds(60000), {}, {}, {}, 1, t0 + 80'000'000);
    logFlushPhasesIfNeeded(microseconds(60000), {}, {}, {}, 1, t0 + 100'000'000);
    // Detached before the assertions, since a failed ASSERT returns at once and the writer is a
    // local that must not stay registered.
    hw::log::SetOutput(nullptr);
    ASSERT_EQ(w.lines.size(), 2u);
    // Times are rounded to whole microseconds, so 63511600 ns reads 63.512ms; the 12000 ns, being
    // under a millisecond, are written in microseconds.
    EXPECT_NE(w.lines[0].find("[FLUSH-PHASE] total=63.512ms begin=12µs exec=61.002ms end=2.498ms cmds=412"),
              std::string::npos);
}

TEST_F(QueueTest, SteadyFramesAllocateNothing) {
    // Everything a frame needs is made once, outside it, so an allocation counted later comes from
    // recording or flushing and not from the test's own arguments.
    std::array<float, 48> v{};
    std::array<std::uint32_t, 2> u{};
    const std::array<ImagePtr, 4> srcs{src, nullptr, nullptr, nullptr};
    const std::array<Rectangle, 4> srcRegions{Rectangle::Rect(0, 0, 32, 32), {}, {}, {}};
    auto frame = [&] {
        // Every third draw uses the copy blend and breaks the merging. The 200 draws become 67
        // copy and 67 source-over calls, so the storage for commands is tested along with that for
        // vertices.
        for (int i = 0; i < 200; ++i)
            dst->DrawTriangles(srcs, v, graphics::QuadIndices, i % 3 ? gd::BlendSourceOver : gd::BlendCopy,
                               Rectangle::Rect(0, 0, 100, 50), srcRegions, shader, u);
        if (!FlushCommands(&g, true)) ADD_FAILURE() << "flush failed";
    };
    // Building the strings of the call log would allocate and spoil the count, so the log is off
    // until the end.
    g.Record = false;
    for (int i = 0; i < 8; ++i) frame();  // blocks reach their steady size
    hw::testing::AllocationCounter ac;
    for (int i = 0; i < 100; ++i) frame();
    EXPECT_EQ(ac.Count(), 0u);
    g.Record = true;
}

TEST_F(QueueTest, ReserveAndTrim) {
    ReserveBuffers(1000, 1500, 64, 4096);
    auto& m = theCommandQueueManager();
    std::vector<commandQueue*> qs = {m.current};
    for (auto* q : m.queuePool.queues) qs.push_back(q);
    ASSERT_GE(qs.size(), 3u);
    for (auto* q : qs) {
        // The first argument counts whole vertices, so 1000 of them need room for 12 * 1000 =
        // 12000 floats.
        EXPECT_GE(q->vertices.capacity(), 12000u);
        EXPECT_GE(q->indices.capacity(), 1500u);
        EXPECT_GE(q->commands.capacity(), 64u);
        EXPECT_GE(q->dstRegions.capacity(), 64u);
        EXPECT_GE(q->uint32sBuffer.cap, 4096u);
        EXPECT_GE(q->drawTrianglesCommandPool.size(), 64u);
    }
    // The trim takes effect at once on the current queue and on the pooled ones. The flush at the
    // end checks that a queue without storage still works.
    RequestMemoryTrim();
    EXPECT_EQ(m.current->vertices.capacity(), 0u);
    for (auto* q : m.queuePool.queues) EXPECT_EQ(q->vertices.capacity(), 0u);
    ASSERT_TRUE(FlushCommands(&g, true));
}

TEST(ReserveBuffersDeath, RejectsBadCapacities) {
    // The highest vertex count accepted is 2^32 - 1; one more is refused, as is a negative count
    // of vertices or indices. Each death check runs its call in a child process, so the abort does
    // not end the test run.
    EXPECT_TRUE((BufferCapacity{4294967295LL, 0, 0, 0}.Validate()));
    EXPECT_DEATH(ReserveBuffers(4294967296LL, 0, 0, 0), "drovik: invalid graphics command buffer capacity");
    EXPECT_DEATH(ReserveBuffers(-1, 0, 0, 0), "drovik: invalid graphics command buffer capacity");
    EXPECT_DEATH(ReserveBuffers(0, -1, 0, 0), "drovik: invalid graphics command buffer capacity");
}

}  // namespace
}  // namespace drovik::graphicscommand

namespace drovik::graphicscommand {
namespace {

// The queue finishes owed vertices and moves them in one pass; each step
// must come out bit for bit as the separate passes it replaces.
TEST_F(QueueTest, RecordedVerticesArePreparedThenShifted) {
    struct row {
        const char* name;
        VertexShift::Mode mode;
        bool prep, premultiply;
    };
    const row rows[] = {
        {"copy", VertexShift::None, false, false},
        {"destination", VertexShift::Destination, false, false},
        {"prep only", VertexShift::None, true, false},
        {"straight alpha, destination", VertexShift::Destination, true, true},
        {"scaled, destination and source", VertexShift::DestinationAndSource, true, false},
        {"straight alpha, texels", VertexShift::DestinationAndSourceTexels, true, true},
    };
    // Two whole vertices and three stray floats; -0 in a source lane must stay -0.
    const std::vector<float> in = {10.25f, 3.5f, -0.0f, 7.75f, 0.5f, 0.25f, 1, 0.5f, 9, 9, 9, 9,
                                   1e-3f, 1e7f, 5, -0.0f, 0.3f, 0.6f, 0.9f, 0.1f, 1, 2, 3, 4, 42, 43, 44};
    // Each draw is the first of its flush, so no vertices stand before it and these indices come
    // out unchanged.
    const std::uint32_t idx[9] = {0, 1, 0, 1, 0, 1, 1, 0, 1};
    VertexShift shift;
    // Some offsets are zero on purpose. Taking +0 away from -0 leaves -0, but adding +0 to -0
    // gives +0, so a step that is skipped or added by mistake changes the bits.
    shift.dx = 16.5f, shift.dy = 0.1f, shift.sx = 3.3f, shift.sy = 0, shift.texW = 3, shift.texH = 512;
    VertexPrep prep;
    prep.ox = 0.7f, prep.oy = -2, prep.osx = 0, prep.osy = 1.1f, prep.colorScale = {0.5f, 0.9f, 1.3f, 0.7f};
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        shift.mode = r.mode;
        prep.premultiply = r.premultiply;
        std::vector<float> want = in;
        // Builds the expected result one step at a time. The loop covers the two whole vertices,
        // so the last three floats must reach the driver untouched.
        for (size_t v = 0; v < 2; ++v) {
            float* o = want.data() + 12 * v;
            if (r.prep) {
                o[0] -= prep.ox, o[1] -= prep.oy, o[2] -= prep.osx, o[3] -= prep.osy;
                // Uses the alpha before the next line scales it. The first vertex's red becomes
                // 0.5 * 0.5 = 0.25 and then 0.125 by its scale of 0.5. Scaling first would bring
                // the alpha's scale of 0.7 into the colour as well.
                if (r.premultiply) o[4] = o[7] * o[4], o[5] = o[7] * o[5], o[6] = o[7] * o[6];
                for (int k = 0; k < 4; ++k) o[4 + k] *= prep.colorScale[size_t(k)], o[8 + k] = 0;
            }
            if (r.mode != VertexShift::None) o[0] += shift.dx, o[1] += shift.dy;
            if (r.mode == VertexShift::DestinationAndSource || r.mode == VertexShift::DestinationAndSourceTexels)
                o[2] += shift.sx, o[3] += shift.sy;
            // The division comes last, so the source offset is added in pixels and then divided
            // along with the position.
            if (r.mode == VertexShift::DestinationAndSourceTexels) o[2] /= shift.texW, o[3] /= shift.texH;
        }
        dst->DrawTriangles({src.get(), nullptr, nullptr, nullptr}, in, idx, gd::BlendSourceOver,
                           Rectangle::Rect(0, 0, 100, 50), {Rectangle::Rect(0, 0, 32, 32), {}, {}, {}}, shader,
                           std::vector<std::uint32_t>{0, 0}, shift, r.prep ? &prep : nullptr);
        ASSERT_TRUE(FlushCommands(&g, true));
        ASSERT_EQ(g.LastVertices.size(), want.size());
        // Compared as bytes, because == would take -0 and +0 as equal.
        EXPECT_EQ(std::memcmp(g.LastVertices.data(), want.data(), want.size() * sizeof(float)), 0);
        EXPECT_EQ(g.LastIndices, std::vector<std::uint32_t>(idx, idx + 9));
    }
}


TEST_F(QueueTest, LargeBatchesAreRebasedAndCopiedWhole) {
    // A quad first leaves the large batch's indices off the 16-byte grid.
    draw(dst, gd::BlendSourceOver, Rectangle::Rect(0, 0, 100, 50));
    const size_t quads = 700;
    std::vector<float> v(48 * quads);
    // Adding small whole offsets to these halves is exact in float, so the sums can be tested for
    // equality. The period of 977 is no multiple of 12, so neighbouring vertices differ and one
    // copied to the wrong place shows.
    for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<float>(i % 977) * 0.5f;
    std::vector<std::uint32_t> idx;
    for (std::uint32_t q = 0; q < quads; ++q)
        for (std::uint32_t k : graphics::QuadIndicesArray) idx.push_back(4 * q + k);
    VertexShift shift;
    shift.mode = VertexShift::DestinationAndSource, shift.dx = 2, shift.dy = 3, shift.sx = 4, shift.sy = 5;
    dst->DrawTriangles({src.get(), nullptr, nullptr, nullptr}, v, idx, gd::BlendSourceOver,
                       Rectangle::Rect(0, 0, 100, 50), {Rectangle::Rect(0, 0, 32, 32), {}, {}, {}}, shader,
                       std::vector<std::uint32_t>{0, 0}, shift);
    ASSERT_TRUE(FlushCommands(&g, true));
    ASSERT_EQ(g.LastIndices.size(), 6 + idx.size());
    ASSERT_EQ(g.LastVertices.size(), 48 + v.size());
    // The leading quad holds 6 indices and 4 vertices, so the batch starts at entry 6 and each of
    // its indices is 4 higher.
    for (size_t i = 0; i < idx.size(); ++i) ASSERT_EQ(g.LastIndices[6 + i], idx[i] + 4) << i;
    for (size_t i = 0; i < v.size(); ++i) {
        // Only lanes 0 to 3, position and source, are moved. Colour and custom values must arrive
        // as they were.
        const size_t lane = i % 12;
        const float add = lane < 4 ? std::array<float, 4>{2, 3, 4, 5}[lane] : 0;
        ASSERT_EQ(g.LastVertices[48 + i], v[i] + add) << i;
    }
}

TEST_F(QueueTest, WrittenVerticesAreRecordedAsAnArrayWouldBe) {
    // A writer finishes each vertex as it puts it down; what reaches the
    // driver is the same, bit for bit, as the same vertices handed over in
    // an array, for every prep and shift, for a small draw and for one past
    // the size that goes around the caches.
    VertexPrep scaled, unscaled, negativeZero, tinted;
    scaled.ox = 0.7f, scaled.oy = -2, scaled.osx = 0, scaled.osy = 1.1f, scaled.colorScale = {0.5f, 0.9f, 1.3f, 0.7f};
    tinted.colorScale = scaled.colorScale;
    // Only the custom lanes change; taking -0 away still turns -0 into +0.
    negativeZero.osy = -0.0f;
    struct row {
        const char* name;
        VertexShift::Mode mode;
        const VertexPrep* prep;
        bool premultiply;
    };
    const row rows[] = {
        {"copy", VertexShift::None, nullptr, false},
        {"destination", VertexShift::Destination, nullptr, false},
        {"destination and source", VertexShift::DestinationAndSource, nullptr, false},
        {"prep only", VertexShift::None, &scaled, false},
        {"unscaled prep, destination", VertexShift::Destination, &unscaled, false},
        {"prep taking -0 away", VertexShift::None, &negativeZero, false},
        {"straight alpha, destination", VertexShift::Destination, &scaled, true},
        {"unscaled straight alpha", VertexShift::None, &unscaled, true},
        {"scaled, destination and source", VertexShift::DestinationAndSource, &scaled, false},
        {"straight alpha, texels", VertexShift::DestinationAndSourceTexels, &scaled, true},
        {"texels", VertexShift::DestinationAndSourceTexels, nullptr, false},
        {"unscaled straight alpha, destination", VertexShift::Destination, &unscaled, true},
        {"tinted, destination and source", VertexShift::DestinationAndSource, &tinted, false},
        {"tinted straight alpha, texels", VertexShift::DestinationAndSourceTexels, &tinted, true},
    };
    VertexShift shift;
    shift.dx = 2.5f, shift.dy = 3, shift.sx = 4, shift.sy = 0.3f, shift.texW = 3, shift.texH = 512;
    // A writer is asked for n vertices from first on. It reads 12 floats for each but steps the
    // output by the given stride, because short vertices leave out the four custom floats and a
    // fixed step of 12 would misplace them.
    auto writer = [](const void* ctx, size_t first, size_t n, float* out, const VertexFinish& finish) {
        const float* v = static_cast<const std::vector<float>*>(ctx)->data() + 12 * first;
        for (size_t i = 0; i < n; ++i, v += 12, out += finish.stride)
            finish.put(out, _mm_loadu_ps(v), _mm_loadu_ps(v + 4), _mm_loadu_ps(v + 8));
    };
    // The same through the finish with its steps fixed ahead of the loop.
    auto fixedWriter = [](const void* ctx, size_t first, size_t n, float* out, const VertexFinish& finish) {
        finish.dispatch([&](const auto& fin) {
            const float* v = static_cast<const std::vector<float>*>(ctx)->data() + 12 * first;
            for (size_t i = 0; i < n; ++i, v += 12, out += fin.stride)
                fin.put(out, _mm_loadu_ps(v), _mm_loadu_ps(v + 4), _mm_loadu_ps(v + 8));
        });
    };
    // A shader that never reads the custom values takes short vertices: the
    // driver then draws what the full ones give with custom values of 0.
    const ShaderPtr full = shader, shortRun = Shader::NewShader(engineProgram(2));
    // Holds the full shader's results for the short pass to compare with. The row's address serves
    // as a key because both passes walk the same array, and the full shader must come first or the
    // entries would be missing.
    std::map<std::pair<const row*, size_t>, std::vector<float>> fullGot;
    for (const ShaderPtr& s : {full, shortRun})
    for (const row& r : rows) {
        // The vertices under test are appended to the last draw, so the shader of that leading
        // quad decides whether they are stored full or short.
        shader = s;
        shift.mode = r.mode;
        VertexPrep prep = r.prep ? *r.prep : VertexPrep{};
        prep.premultiply = r.premultiply;
        for (size_t n : {3u, 301u}) {
            SCOPED_TRACE(testing::Message() << r.name << ", " << n << " vertices" << (s == full ? "" : ", short"));
            // -0 in the source lanes stays -0 where nothing is added to them;
            // the custom lanes are kept unless prepared.
            std::vector<float> v(12 * n);
            for (size_t i = 0; i < v.size(); ++i) v[i] = i % 12 == 3 ? -0.0f : static_cast<float>(i % 977) * 0.37f - 5;
            std::vector<std::uint32_t> idx(3 * n);
            for (size_t i = 0; i < idx.size(); ++i) idx[i] = static_cast<std::uint32_t>((i * 7) % n);
            std::vector<float> got[3];
            for (int form = 0; form < 3; ++form) {
                // A flush leaves no draw to append to, so each form records a quad of its own
                // first. Its 48 floats lead every result.
                draw(dst, gd::BlendSourceOver, Rectangle::Rect(0, 0, 100, 50));
                const VertexSource source = form == 0   ? VertexSource(v)
                                            : form == 1 ? VertexSource(n, writer, &v)
                                                        : VertexSource(n, fixedWriter, &v);
                ASSERT_TRUE(dst->AppendToLastDraw(source, idx, Rectangle::Rect(0, 0, 100, 50), shift,
                                                  r.prep ? &prep : nullptr));
                ASSERT_TRUE(FlushCommands(&g, true));
                got[form] = g.LastVertices;
                // The recorder gives short vertices back at 12 floats as well, so sizes and bytes
                // can be compared between the two shaders.
                ASSERT_EQ(got[form].size(), 48 + v.size());
            }
            EXPECT_EQ(std::memcmp(got[0].data(), got[1].data(), got[0].size() * sizeof(float)), 0);
            EXPECT_EQ(std::memcmp(got[0].data(), got[2].data(), got[0].size() * sizeof(float)), 0);
            EXPECT_EQ(g.Runs.back(), s == full ? gd::VertexRun::Full : gd::VertexRun::Short);
            if (s == full) {
                fullGot[{&r, n}] = got[0];
            } else {
                std::vector<float> want = fullGot[{&r, n}];
                for (size_t i = 8; i < want.size(); i += 12) std::fill_n(want.begin() + i, 4, 0.0f);
                ASSERT_EQ(want.size(), got[0].size());
                EXPECT_EQ(std::memcmp(want.data(), got[0].data(), want.size() * sizeof(float)), 0);
            }
            // The colour finished on its own, then the rest: the same again.
            // With the shift in one add, for source lanes that hold no -0.
            std::vector<float> plain = v;
            // Lane 3 loses its -0 here. One add over all four lanes also adds +0 where nothing is
            // to move, and -0 + 0 is +0, so the bits would differ from those of the array form.
            for (size_t i = 3; i < plain.size(); i += 12) plain[i] = 0.25f;
            auto apart = [](const void* ctx, size_t first, size_t n, float* out, const VertexFinish& finish) {
                finish.dispatch([&](const auto& fin) {
                    const float* v = static_cast<const std::vector<float>*>(ctx)->data() + 12 * first;
                    for (size_t i = 0; i < n; ++i, v += 12, out += fin.stride)
                        fin.putColoured(out, _mm_loadu_ps(v), fin.colour(_mm_loadu_ps(v + 4)), _mm_loadu_ps(v + 8));
                });
            };
            auto plainSource = [](const void* ctx, size_t first, size_t n, float* out, const VertexFinish& finish) {
                finish.dispatch([&](const auto& fin) {
                    const float* v = static_cast<const std::vector<float>*>(ctx)->data() + 12 * first;
                    for (size_t i = 0; i < n; ++i, v += 12, out += fin.stride)
                        fin.putColouredPlainSource(out, _mm_loadu_ps(v), fin.colour(_mm_loadu_ps(v + 4)),
                                                   _mm_loadu_ps(v + 8));
                });
            };
            // Returns a value, so it checks with EXPECT; the ASSERT macros work only in functions
            // that return nothing.
            auto record = [&](const VertexSource& source) {
                draw(dst, gd::BlendSourceOver, Rectangle::Rect(0, 0, 100, 50));
                EXPECT_TRUE(dst->AppendToLastDraw(source, idx, Rectangle::Rect(0, 0, 100, 50), shift,
                                                  r.prep ? &prep : nullptr));
                EXPECT_TRUE(FlushCommands(&g, true));
                return g.LastVertices;
            };
            const auto apartGot = record(VertexSource(n, apart, &v));
            const auto plainArray = record(VertexSource(plain)), plainGot = record(VertexSource(n, plainSource, &plain));
            ASSERT_EQ(apartGot.size(), got[0].size());
            ASSERT_EQ(plainGot.size(), plainArray.size());
            EXPECT_EQ(std::memcmp(got[0].data(), apartGot.data(), got[0].size() * sizeof(float)), 0);
            EXPECT_EQ(std::memcmp(plainArray.data(), plainGot.data(), plainArray.size() * sizeof(float)), 0);
        }
    }
}

TEST(ShaderRun, ShortWhereTheFragmentNeverReadsTheCustomValues) {
    // The return reads only the colour, so a result of true can come only from the branch added
    // below.
    auto nested = engineProgram(2);
    {
        // custom values handed to a function, inside an if.
        shaderir::Expr call;
        call.Type = shaderir::ExprType::ExprCall;
        call.Exprs.resize(2);
        // The custom values appear just as an operand of a call within a nested block, so the
        // search has to go down into both blocks and expressions.
        call.Exprs[1].Type = shaderir::ExprType::ExprLocal;
        call.Exprs[1].Index = 3;
        shaderir::Stmt inner, branch;
        inner.Exprs = {call};
        branch.Type = shaderir::StmtType::StmtIf;
        branch.Blocks = {std::make_shared<shaderir::Block>()};
        branch.Blocks[0]->Stmts = {inner};
        nested->FragmentFunc.Block->Stmts.insert(nested->FragmentFunc.Block->Stmts.begin(), branch);
    }
    // A program of another shape, or one without a fragment body, counts as reading the custom
    // values. That keeps its vertices full, where a wrong no would drop data the shader may need.
    auto threeInputs = engineProgram(2), noFragment = engineProgram(2);
    threeInputs->Attributes.pop_back();
    noFragment->FragmentFunc.Block.reset();
    const struct {
        const char* name;
        std::shared_ptr<shaderir::Program> p;
        bool reads;
    } cases[] = {
        {"colour only", engineProgram(2), false},
        {"position only", engineProgram(0), false},
        {"custom values", engineProgram(3), true},
        {"custom values passed on in a branch", nested, true},
        {"another shape", threeInputs, true},
        {"no fragment entry", noFragment, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReadsCustomValues(*c.p), c.reads);
    }
}

TEST_F(QueueTest, ShortAndFullDrawsKeepRunsOfTheirOwn) {
    // Every lane of each quad differs; the custom values too.
    auto quad = [](float base) {
        std::vector<float> v(48);
        for (size_t i = 0; i < v.size(); ++i) v[i] = base + static_cast<float>(i);
        return v;
    };
    const auto a = quad(100), b = quad(200), c = quad(300);
    const ShaderPtr shortRun = Shader::NewShader(engineProgram(2)), full = Shader::NewShader(engineProgram(3));
    // Runs the two shader creations now, so that the log below starts with the draws' own flush.
    ASSERT_TRUE(FlushCommands(&g, false));
    g.Calls.clear();
    const auto region = Rectangle::Rect(0, 0, 100, 50);
    const std::array<Rectangle, 4> srcRegions{Rectangle::Rect(0, 0, 32, 32), {}, {}, {}};
    for (const auto& [v, s] : {std::pair{&a, shortRun}, {&b, full}, {&c, shortRun}})
        dst->DrawTriangles({src, nullptr, nullptr, nullptr}, *v, graphics::QuadIndices, gd::BlendSourceOver, region,
                           srcRegions, s, std::vector<std::uint32_t>{0, 0});
    // Two short quads are 8 vertices of 8 floats, the usual 12 without the custom values. They are
    // counted before the flush, while the current queue still holds them.
    ASSERT_EQ(theCommandQueueManager().current->shortVertices.size(), 64u);
    ASSERT_TRUE(FlushCommands(&g, true));
    // The sizes are given as for full vertices: three quads of 48 floats make 144, though two of
    // them are stored short.
    EXPECT_EQ(g.Calls[1], "SetVertices(144, 18)");
    EXPECT_EQ(g.Runs, (std::vector<gd::VertexRun>{gd::VertexRun::Short, gd::VertexRun::Full, gd::VertexRun::Short}));
    // As one buffer: the full quad, then the short ones without their custom values.
    std::vector<float> want = b;
    for (const auto* v : {&a, &c}) {
        std::vector<float> w = *v;
        for (size_t i = 8; i < w.size(); i += 12) std::fill_n(w.begin() + i, 4, 0.0f);
        want.insert(want.end(), w.begin(), w.end());
    }
    EXPECT_EQ(g.LastVertices, want);
    // The indices keep the order of the draws while the vertices are grouped by kind. The full
    // quad drawn second has vertices 0 to 3, the first short quad 4 to 7 and the last one 8 to 11.
    EXPECT_EQ(g.LastIndices, (std::vector<std::uint32_t>{4, 5, 6, 5, 6, 7, 0, 1, 2, 1, 2, 3, 8, 9, 10, 9, 10, 11}));
}

TEST_F(QueueTest, RepeatedIndicesAreRecordedAsTheirTable) {
    // A table's pattern written on from registers gives its indices exactly:
    // the quads' and the circles' fans, short and past the size that goes
    // around the caches, after draws that leave the start on and off the
    // 16-byte grid, and a pattern too long to keep in registers.
    std::vector<std::uint32_t> fan(48), strip(30);
    // Sixteen triangles around vertex 0, with the ring at 1 to 16. The last one wraps round as 0,
    // 16, 1, so a run uses 17 vertices.
    for (std::uint32_t i = 0; i < 16; i++) fan[3 * i] = 0, fan[3 * i + 1] = i + 1, fan[3 * i + 2] = (i + 1) % 16 + 1;
    // Ten overlapping triangles of k, k + 1 and k + 2. The last is 9, 10, 11, so a run uses 12
    // vertices.
    for (std::uint32_t i = 0; i < 30; i++) strip[i] = i / 3 + i % 3;
    const struct {
        const char* name;
        graphics::RepeatedIndices table;
        std::uint32_t stride;
    } tables[] = {
        {"quads", graphics::RepeatedIndices(graphics::QuadIndices, 4, 400), 4},
        {"fans", graphics::RepeatedIndices(fan, 17, 60), 17},
        {"strips", graphics::RepeatedIndices(strip, 12, 80), 12},
    };
    for (const auto& t : tables) {
        for (size_t runs : {size_t(1), size_t(3), size_t(7), t.table.runs()}) {
            // One leading quad puts the start at 6 indices, which is 24 bytes and off the 16-byte
            // grid; two put it at 12 indices, 48 bytes and on it.
            for (int lead = 1; lead <= 2; lead++) {
                SCOPED_TRACE(testing::Message() << t.name << ", " << runs << " runs, " << lead << " quads first");
                const size_t nv = runs * t.stride;
                std::vector<float> v(12 * nv, 1);
                for (int k = 0; k < lead; k++) draw(dst, gd::BlendSourceOver, Rectangle::Rect(0, 0, 100, 50));
                ASSERT_TRUE(dst->AppendToLastDraw(VertexSource(v), t.table.source(runs), Rectangle::Rect(0, 0, 100, 50),
                                                  VertexShift{}, nullptr));
                ASSERT_TRUE(FlushCommands(&g, true));
                // The table's own first entries are the reference. Recorded indices are higher by
                // four for each leading quad.
                const auto want = t.table.first(runs);
                ASSERT_EQ(g.LastIndices.size(), 6 * size_t(lead) + want.size());
                const auto base = static_cast<std::uint32_t>(4 * lead);
                for (size_t i = 0; i < want.size(); ++i)
                    ASSERT_EQ(g.LastIndices[6 * size_t(lead) + i], want[i] + base) << i;
            }
        }
    }
}

}  // namespace
}  // namespace drovik::graphicscommand
