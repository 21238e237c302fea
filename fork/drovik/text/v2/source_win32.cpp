// No font reader or shaper is built into the Windows executable yet: sources
// cannot be created there, and layout over other faces still works.

#include "fork/drovik/text/v2/face.hpp"
#include "internal/core/format.hpp"

namespace drovik::text {

struct FlowTextFaceSource::impl {
    text::Metadata metadata;
};

FlowTextFaceSource::FlowTextFaceSource() : p(std::make_unique<impl>()) {}
FlowTextFaceSource::~FlowTextFaceSource() = default;

hw::Result<std::shared_ptr<FlowTextFaceSource>> NewFlowTextFaceSource(std::span<const uint8_t>) {
    return hw::Fail(hw::Errorf("text: no font reader on this platform"));
}

text::Metadata FlowTextFaceSource::Metadata() const { return p->metadata; }
void* FlowTextFaceSource::UnsafeInternal() { return nullptr; }
text::Metrics FlowTextFaceSource::unscaledMetrics(double& unitsPerEm) {
    unitsPerEm = 1000;
    return {};
}
std::shared_ptr<const shapedOutput> FlowTextFaceSource::shape(std::string_view, FlowTextFace&) {
    return std::make_shared<const shapedOutput>();
}
std::shared_ptr<drovik::Image> FlowTextFaceSource::getOrCreateGlyphImage(FlowTextFace&, const glyph&, int, int) {
    return nullptr;
}
void FlowTextFaceSource::trimMemory() {}
size_t FlowTextFaceSource::outputCacheSize() { return 0; }
void trimFlowTextFaceSourceMemory() {}

}  // namespace drovik::text
