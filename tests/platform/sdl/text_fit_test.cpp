// Every text of every shipped language, drawn in the game's font into its box at three screen
// shapes: a text wider or taller than its box, or a letter the font does not have, fails.
// The texts are met where a player meets them, by playing the shipped playthrough and the
// page for grown-ups in each language; each is measured once it has settled (nothing moving
// or scaling it), sized as the scene drawer sizes it.

#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "app/script.h"
#include "app/session.h"
#include "platform/draw/view.h"
#include "platform/engine/assets.h"
#include "platform/engine/components.h"
#include "platform/engine/files.h"
#include "platform/engine/log.h"
#include "platform/engine/object.h"
#include "platform/engine/texts.h"
#include "platform/engine/world.h"
#include "platform/toolkit/toolkit.h"
#include "platform/tween/tween.h"
#include "support/headless_game.h"

namespace {

/// A text mesh's `fontSize` is its cap height; the game's font has a cap height of 0.7 of
/// its point size (the scene drawer uses the same figure).
constexpr float kCapHeight = 0.7f;

struct Shape {
    const char* name;
    float width, height;
};
constexpr Shape kShapes[] = {{"4:3", 1024, 768}, {"16:9", 1280, 720}, {"21:9", 2520, 1080}};

/// A text as it stood on screen, in world terms.
struct Seen {
    int scene;
    std::string object, text;
    float fontSize;
    engine::Vector2 size;
    engine::Affine transform;
    engine::Vector2 camera;
    float orthographicSize;
};

bool settled(const engine::GameObject& o) {
    for (const engine::GameObject* p = &o; p; p = p->parent())
        if (tween::count(*p) > 0) return false;
    return true;
}

/// Every text shown (not the test advertisements, which stand in for a network's own), by
/// playing `scripts` in `language`.
std::vector<Seen> play(const std::string& language, const std::vector<std::string>& scripts) {
    std::vector<Seen> out;
    std::set<std::tuple<int, std::string, std::string, int>> known;
    for (const std::string& name : scripts) {
        app::SessionOptions so;
        so.assetRoot = HeadlessGame::shippedAssets();
        so.prefsFile = ":memory:";
        so.language = language;
        engine::Log::instance().clear();
        app::Session session(so);
        session.start(0);
        app::ScriptPlayer player(app::parseScript(HeadlessGame::shippedScript(name), name));
        while (player.beforeFrame(session)) {
            session.step();
            engine::World& w = session.world();
            const engine::Camera* cam = w.tryMainCamera();
            if (!cam) continue;
            w.forEachObject([&](engine::GameObject& o) {
                const auto* t = o.findComponent<toolkit::TextMesh>();
                if (!t || t->text.empty() || t->color.a <= 0 || !o.activeInHierarchy() || o.destroyed()) return;
                if (o.name().rfind("TestAd", 0) == 0 || !settled(o)) return;
                const engine::Affine a = o.worldTransform();
                const int scale = static_cast<int>(std::lround(std::abs(a.linear.m[1][1]) * 1000));
                if (scale == 0 || !known.insert({w.sceneIndex(), o.name(), t->text, scale}).second) return;
                const engine::Vector3 c = cam->gameObject().position();
                out.push_back(
                    {w.sceneIndex(), o.name(), t->text, t->fontSize, t->size, a, {c.x, c.y}, cam->orthographicSize});
            });
        }
        EXPECT_TRUE(player.done()) << name;
        // A key the code names that no table has shows as the key, with a warning.
        for (const auto& e : engine::Log::instance().entries())
            if (e.level == engine::LogLevel::Error || e.text.rfind("TEXT:", 0) == 0)
                ADD_FAILURE() << language << " " << name << ": " << e.text;
    }
    return out;
}

/// The code points of UTF-8 `s`; an ill-formed byte is -1.
std::vector<long> codePoints(const std::string& s) {
    std::vector<long> out;
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        const int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > s.size()) {
            out.push_back(-1);
            ++i;
            continue;
        }
        long cp = n == 1 ? c : c & (0x7f >> n);
        for (int k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3f);
        out.push_back(cp);
        i += n;
    }
    return out;
}

class Font {
public:
    Font() {
        SDL_Init(0);
        TTF_Init();
        std::string why;
        m_bytes = engine::readRegularFile(std::string(TT_BINARY_DIR) + "/src/assets/fonts/game.ttf",
                                          engine::FileKind::Font, why)
                      .value_or("");
        if (!m_bytes.empty())
            m_font = TTF_OpenFontRW(SDL_RWFromConstMem(m_bytes.data(), static_cast<int>(m_bytes.size())), 1, 32);
    }
    ~Font() {
        if (m_font) TTF_CloseFont(m_font);
        TTF_Quit();
        SDL_Quit();
    }
    bool ok() const { return m_font != nullptr; }
    bool has(long cp) const {
        return cp >= 0 && cp <= 0x10ffff && TTF_GlyphIsProvided32(m_font, static_cast<Uint32>(cp));
    }
    /// The size in pixels of the picture the front end's text textures make of `text` at `points`.
    std::pair<int, int> extent(const std::string& text, int points) {
        const auto key = std::make_pair(text, points);
        if (auto it = m_extents.find(key); it != m_extents.end()) return it->second;
        TTF_SetFontSize(m_font, points);
        TTF_SetFontWrappedAlign(m_font, TTF_WRAPPED_ALIGN_CENTER);
        std::pair<int, int> e{0, 0};
        if (SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(m_font, text.c_str(), SDL_Color{255, 255, 255, 255}, 0)) {
            e = {s->w, s->h};
            SDL_FreeSurface(s);
        }
        return m_extents[key] = e;
    }

private:
    std::string m_bytes;
    TTF_Font* m_font = nullptr;
    std::map<std::pair<std::string, int>, std::pair<int, int>> m_extents;
};

std::vector<std::string> shippedLanguages() {
    const engine::DirectoryAssets assets(HeadlessGame::shippedAssets());
    return engine::Texts::shipped(assets);
}

class TextFitTest : public testing::TestWithParam<std::string> {};

TEST_P(TextFitTest, EveryTextFitsItsBoxInTheFontAtEveryScreenShape) {
    const std::string language = GetParam();
    Font font;
    ASSERT_TRUE(font.ok()) << "the game's font is not next to the built game's assets";
    std::vector<Seen> seen = play(language, {"playthrough.txt", "about.txt"});

    // The gate asks for any three different numbers: its question must fit with the three
    // longest number words too, not only with the ones this seed drew.
    const engine::DirectoryAssets assets(HeadlessGame::shippedAssets());
    const engine::Texts texts = engine::Texts::load(assets, language);
    std::vector<std::string> words;
    for (int d = 0; d < 10; ++d) words.push_back(texts.get("gate.number." + std::to_string(d)));
    std::sort(words.begin(), words.end(), [&](const std::string& a, const std::string& b) {
        return font.extent(a, 64).first > font.extent(b, 64).first;
    });
    for (const Seen& s : std::vector<Seen>(seen))
        if (s.object == "ParentalGateQuestion") {
            Seen longest = s;
            longest.text = texts.format("gate.question", {words[0], words[1], words[2]});
            seen.push_back(longest);
        }

    // Each kind of text is met: the menu's, the notice's, the gate's, the page for grown-ups',
    // both play scenes' and the rating dialog's.
    std::set<std::string> objects;
    for (const Seen& s : seen) objects.insert(s.object);
    for (const char* name :
         {"title", "noticeTitle", "noticeText", "noticeReadLabel", "noticePlayLabel", "ParentalGateTitle",
          "ParentalGateQuestion", "AboutTitle", "AboutVersion", "AboutCredits", "AboutNotices", "AboutPrivacy",
          "wellDone", "dialogTitle", "dialogText", "rateTitle", "rateLabel"})
        EXPECT_TRUE(objects.count(name)) << language << ": " << name << " was never seen settled on screen";

    for (const Seen& s : seen) {
        const std::string what =
            language + " scene " + std::to_string(s.scene) + " " + s.object + " \"" + s.text + "\"";
        std::string missing;
        for (long cp : codePoints(s.text))
            if (cp != '\n' && !font.has(cp)) missing += (missing.empty() ? "" : " ") + std::to_string(cp);
        EXPECT_TRUE(missing.empty()) << what << ": the font has no glyph for code points " << missing;
        for (const Shape& shape : kShapes) {
            const engine::Vector2 screen{shape.width, shape.height};
            const draw::ScreenView view = draw::screenView(screen, s.orthographicSize);
            const draw::Placement unit = draw::place(s.transform, {1, 1}, s.camera, view, screen);
            const draw::Placement box = draw::place(s.transform, s.size, s.camera, view, screen);
            const float wanted = s.fontSize * unit.height / kCapHeight;
            const int points = draw::rasterBucket(wanted, 512);
            const auto [tw, th] = font.extent(s.text, points);
            const float k = wanted / static_cast<float>(points);
            const float w = static_cast<float>(tw) * k * unit.width / unit.height, h = static_cast<float>(th) * k;
            if (std::getenv("TT_FIT_REPORT") && shape.width == 1280)
                std::printf("FIT %s %d %s %.2f %.2f  w %.0f/%.0f h %.0f/%.0f\n", language.c_str(), s.scene,
                            s.object.c_str(), w / box.width, h / box.height, w, box.width, h, box.height);
            EXPECT_LE(w, box.width + 1) << what << " at " << shape.name << ": " << w << " px wide in a box of "
                                        << box.width;
            EXPECT_LE(h, box.height + 1) << what << " at " << shape.name << ": " << h << " px high in a box of "
                                         << box.height;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Shipped, TextFitTest, testing::ValuesIn(shippedLanguages()),
                         [](const testing::TestParamInfo<std::string>& i) {
                             std::string n = i.param;
                             for (char& c : n)
                                 if (c == '-') c = '_';
                             return n;
                         });

}  // namespace
