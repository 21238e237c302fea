/*
 * Turns one text template into shader source for a chosen filter, address mode and colour-matrix
 * setting. The template is parsed once into a tree of nodes; a request then fills a table of named
 * integers, walks the tree with it and stores the result in a fixed cache slot. Later requests for
 * the same combination get a view of that stored string, so a filled slot must not be replaced or
 * freed. One mutex covers both lookup and generation, and a malformed template or an out-of-range
 * argument ends in a panic.
 */
#include "fork/drovik/internal/builtinshader/builtinshader.hpp"

#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "internal/core/format.hpp"
#include "internal/core/panic.hpp"

namespace drovik::builtinshader {

namespace {

// Linear filtering samples half a pixel to each side: at x = 2.25 the points are 1.75 and 2.75,
// and the rate 0.75 gives texel 2 three quarters of the weight. The remaining filter narrows that
// span to the pixel's step s, so at s = 0.25 only positions within 0.125 of a texel border blend.
// The matrix works on straight colour, hence the division by alpha before it and the
// multiplication after; the min then keeps rgb no larger than alpha.
constexpr std::string_view kTemplate = R"(//zemt:unit pixels

package main

{{if .UseColorM}}
var ColorMBody mat4
var ColorMTranslation vec4
{{end}}

{{if eq .Address .AddressRepeat}}
// adjustSrcPosForAddressRepeat wraps a position into source image 0.
func adjustSrcPosForAddressRepeat(p vec2) vec2 {
	origin := imageSrc0Origin()
	size := imageSrc0Size()
	return mod(p-origin, size) + origin
}
{{end}}

func Fragment(dstPos vec4, srcPos vec2, color vec4) vec4 {
{{if eq .Filter .FilterNearest}}
{{if eq .Address .AddressUnsafe}}
	clr := imageSrc0UnsafeAt(srcPos)
{{else if eq .Address .AddressClampToZero}}
	clr := imageSrc0At(srcPos)
{{else}}
	clr := imageSrc0At(adjustSrcPosForAddressRepeat(srcPos))
{{end}}
{{else}}
{{if eq .Filter .FilterLinear}}
	p0 := srcPos - 1/2.0
	p1 := srcPos + 1/2.0
{{else}}
	// The derivatives are not reliable on every device: cap them at 1.
	s := vec2(min(abs(dfdx(srcPos.x)), 1), min(abs(dfdy(srcPos.y)), 1))
	p0 := srcPos - s/2.0
	p1 := srcPos + s/2.0
{{end}}
{{if eq .Address .AddressRepeat}}
	p0 = adjustSrcPosForAddressRepeat(p0)
	p1 = adjustSrcPosForAddressRepeat(p1)
{{end}}
{{if eq .Address .AddressUnsafe}}
	c0 := imageSrc0UnsafeAt(p0)
	c1 := imageSrc0UnsafeAt(vec2(p1.x, p0.y))
	c2 := imageSrc0UnsafeAt(vec2(p0.x, p1.y))
	c3 := imageSrc0UnsafeAt(p1)
{{else}}
	c0 := imageSrc0At(p0)
	c1 := imageSrc0At(vec2(p1.x, p0.y))
	c2 := imageSrc0At(vec2(p0.x, p1.y))
	c3 := imageSrc0At(p1)
{{end}}
{{if eq .Filter .FilterLinear}}
	rate := fract(p1)
{{else}}
	rate := clamp(fract(p1)/s, 0, 1)
{{end}}
	clr := mix(mix(c0, c1, rate.x), mix(c2, c3, rate.x), rate.y)
{{end}}
{{if .UseColorM}}
	// Un-premultiply; a fully transparent colour is divided by 1.
	clr.rgb /= clr.a + (1 - sign(clr.a))
	clr = ColorMBody * clr + ColorMTranslation
	clr.rgb *= clr.a
	clr *= color
	clr.rgb = min(clr.rgb, clr.a)
	return clr
{{else}}
	return clr * color
{{end}}
}
)";

// A small text template: plain text with {{if COND}}, {{else if COND}},
// {{else}} and {{end}}; COND is ".Field" or "eq|ne .A .B".
struct Node {
    std::string text;  // plain text when conds is empty
    // Runs parallel to branches: conds[k] guards branches[k], so both must grow together.
    std::vector<std::string> conds;               // one per branch; "" for else
    std::vector<std::vector<Node>> branches;
};

using Data = std::map<std::string, int, std::less<>>;

struct TemplateError {
    std::string what;
};

// Parsing happens wholly in the constructor; afterwards only root is read, which is why Execute
// can be const. The nodes hold their own copies of the text.
class Template {
public:
    explicit Template(std::string_view src) : src(src) {
        root = parseList(true);
    }

    // Returns an error message, or nullopt on success. Output is appended to out, so a failure can
    // leave partial text there.
    std::optional<std::string> Execute(const Data& d, std::string& out) const {
        return run(root, d, out);
    }

private:
    std::string_view src;
    size_t at = 0;
    std::vector<Node> root;
    // Tells the caller of a nested parseList which action ended it: "end", "else" or "else if
    // ...".
    std::string lastAction;

    // Reads nodes from the cursor on. The top-level list ends with the text; a nested one ends at
    // the action that closes its branch, which is consumed and left in lastAction.
    std::vector<Node> parseList(bool top) {
        std::vector<Node> list;
        for (;;) {
            size_t open = src.find("{{", at);
            if (open == std::string_view::npos) {
                if (!top) hw::panicf("builtinshader: unterminated if in the template");
                list.push_back({std::string(src.substr(at)), {}, {}});
                at = src.size();
                return list;
            }
            list.push_back({std::string(src.substr(at, open - at)), {}, {}});
            size_t close = src.find("}}", open);
            std::string action(src.substr(open + 2, close - open - 2));
            at = close + 2;
            if (action.starts_with("if ")) {
                Node n;
                std::string cond = action.substr(3);
                // One round per branch. "{{if .A}}x{{else}}y{{end}}" gives conds {".A", ""} and
                // branches x and y. lastAction has to be read right after parseList, because a
                // nested if overwrites it.
                for (;;) {
                    n.conds.push_back(cond);
                    n.branches.push_back(parseList(false));
                    if (lastAction == "end") break;
                    if (lastAction == "else") cond = "";
                    else cond = lastAction.substr(8);  // "else if "
                }
                list.push_back(std::move(n));
            } else if (action == "end" || action == "else" || action.starts_with("else if ")) {
                if (top) hw::panicf("builtinshader: unexpected %s in the template", action);
                lastAction = action;
                return list;
            } else {
                hw::panicf("builtinshader: unknown action %s in the template", action);
            }
        }
    }

    // A name without its dot or absent from the table gives nullopt, so a misspelt field becomes
    // an error instead of counting as 0.
    static std::optional<int> value(const Data& d, std::string_view name) {
        if (!name.starts_with(".")) return std::nullopt;
        auto it = d.find(name.substr(1));
        if (it == d.end()) return std::nullopt;
        return it->second;
    }

    // Splits on spaces and accepts one field, true when non-zero, or a comparison of two fields.
    // With Filter = 1, "eq .Filter .FilterLinear" compares 1 with 1 and holds. The empty condition
    // of an else branch is true.
    static std::optional<bool> eval(const std::string& cond, const Data& d, std::string& err) {
        if (cond.empty()) return true;
        std::vector<std::string> words;
        size_t i = 0;
        while (i < cond.size()) {
            size_t j = cond.find(' ', i);
            if (j == std::string::npos) j = cond.size();
            if (j > i) words.push_back(cond.substr(i, j - i));
            i = j + 1;
        }
        if (words.size() == 1) {
            auto v = value(d, words[0]);
            if (!v) return err = "unknown field " + words[0], std::nullopt;
            return *v != 0;
        }
        if (words.size() == 3 && (words[0] == "eq" || words[0] == "ne")) {
            auto a = value(d, words[1]), b = value(d, words[2]);
            if (!a || !b) return err = "unknown field in " + cond, std::nullopt;
            return words[0] == "eq" ? *a == *b : *a != *b;
        }
        err = "bad condition " + cond;
        return std::nullopt;
    }

    std::optional<std::string> run(const std::vector<Node>& list, const Data& d, std::string& out) const {
        for (const auto& n : list) {
            // A parsed if has at least one condition, even if that is the empty string, so an
            // empty list marks plain text.
            if (n.conds.empty()) {
                out += n.text;
                continue;
            }
            for (size_t k = 0; k < n.conds.size(); ++k) {
                std::string err;
                auto c = eval(n.conds[k], d, err);
                if (!c) return err;
                // The first true branch wins and later conditions are not evaluated; if none
                // holds, the node writes nothing.
                if (*c) {
                    if (auto e = run(n.branches[k], d, out)) return e;
                    break;
                }
            }
        }
        return std::nullopt;
    }
};

// The function-local static is built on the first call, so code that runs during static
// initialisation can already use it.
const Template& tmpl() {
    static const Template t(kTemplate);
    return t;
}

// Prepared at start so that a broken template stops the program early.
[[maybe_unused]] const Template& kPrepared = tmpl();

std::mutex cacheMutex;
// Each slot owns its string through a pointer and is filled at most once, which keeps the returned
// views valid.
std::array<std::unique_ptr<std::string>, 3 * 3 * 2> cache;

}  // namespace

std::string_view ShaderSource(Filter filter, Address address, bool useColorM) {
    std::lock_guard lock(cacheMutex);
    const int f = static_cast<int>(filter), a = static_cast<int>(address);
    if (f < 0 || f > 2 || a < 0 || a > 2) {
        hw::panicf("builtinshader: index out of range [filter %d, address %d]", f, a);
    }
    // Filter 1, address 2 with the matrix gives (1 * 3 + 2) * 2 + 1 = 11; the largest index is 17.
    // The range check above must come first.
    auto& slot = cache[static_cast<size_t>((f * 3 + a) * 2 + (useColorM ? 1 : 0))];
    if (slot) return *slot;
    // Conditions compare fields only with fields, so the constants are entered as fields too.
    // Their numbers must match the enums in the header.
    const Data data = {
        {"Filter", f},
        {"FilterNearest", 0},
        {"FilterLinear", 1},
        {"FilterPixelated", 2},
        {"Address", a},
        {"AddressUnsafe", 0},
        {"AddressClampToZero", 1},
        {"AddressRepeat", 2},
        {"UseColorM", useColorM ? 1 : 0},
    };
    std::string out;
    if (auto err = tmpl().Execute(data, out)) hw::panicf("builtinshader: tmpl.Execute failed: %v", *err);
    slot = std::make_unique<std::string>(std::move(out));
    return *slot;
}

}  // namespace drovik::builtinshader
