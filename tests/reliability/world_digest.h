#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/components.h"
#include "platform/engine/object.h"
#include "platform/engine/world.h"
#include "platform/services/services.h"
#include "platform/services/store.h"
#include "platform/toolkit/toolkit.h"
#include "platform/tween/tween.h"

/// FNV-1a over bytes, 64 bits.
class Digest {
public:
    // Shifts take the low byte first whatever the machine's byte order: 0x0102 goes in as 02, 01,
    // then six zeros.
    void add(std::uint64_t v) {
        for (int i = 0; i < 8; ++i) byte(static_cast<unsigned char>(v >> (8 * i)));
    }
    // The length goes first to keep neighbouring strings apart: "ab", "c" feeds 2ab1c, while "a",
    // "bc" feeds 1a2bc.
    void add(std::string_view s) {
        add(s.size());
        for (unsigned char c : s) byte(c);
    }
    // Hashing the bits is stricter than ==: 0.0f and -0.0f give different digests.
    void add(float f) { add(std::uint64_t{std::bit_cast<std::uint32_t>(f)}); }
    void add(const engine::Vector3& v) {
        add(v.x);
        add(v.y);
        add(v.z);
    }
    std::uint64_t value() const { return m_h; }

private:
    void byte(unsigned char c) { m_h = (m_h ^ c) * 1099511628211ull; }  // FNV-1a
    std::uint64_t m_h = 14695981039346656037ull;
};

/// The fields of a frame's state, as the field table splits them. The world's own state is
/// entry "(world)", the stored settings entry "(settings)", each object one entry between.
enum class StateField : std::size_t { Name, Flags, Position, Scale, Rotation, Tweens, Components, Look, Sound };
inline constexpr std::size_t kStateFields = 9;
inline constexpr std::array<std::string_view, kStateFields> kStateFieldNames = {
    "name",
    "active/destroyed/kept flags",
    "local position",
    "local scale",
    "local rotation",
    "tweens in flight",
    "components (their types)",
    "look (renderer colour and order, sprite frame, text, enabled)",
    "sound (audio playing and plays, particle plays)"};

/// Walks everything a frame of the game can change: each object's name, flags and transform
/// (bit for bit), its live components and what they show or play, the tweens, routines and
/// repeated calls in flight, the pointer, the scene and the stored settings, telling `sink`
/// which entry and field each value belongs to. One walk feeds both the frame's digest and the
/// field table, so the two can never disagree on what is covered.
template <class Sink>
void visitWorldState(const engine::World& w, Sink& sink) {
    using F = StateField;
    sink.entry("(world)");
    sink.field(F::Flags);
    sink.add(static_cast<std::uint64_t>(w.frame()));
    sink.add(static_cast<std::uint64_t>(w.sceneIndex()));
    sink.add(std::uint64_t{w.routineCount()});
    sink.add(std::uint64_t{w.invokeCount()});
    sink.field(F::Position);  // the pointer
    sink.add(std::uint64_t{w.pointerHeld()});
    sink.add(w.pointerScreen().x);
    sink.add(w.pointerScreen().y);
    sink.add(w.pressedObject() ? std::string_view(w.pressedObject()->name()) : std::string_view("-"));
    w.forEachObject([&](engine::GameObject& o) {
        sink.entry(o.name());
        sink.field(F::Name);
        sink.add(o.name());
        sink.field(F::Flags);
        sink.add(std::uint64_t{o.activeSelf()} | std::uint64_t{o.activeInHierarchy()} << 1 |
                 std::uint64_t{o.destroyed()} << 2 | std::uint64_t{o.keepAlive()} << 3);
        sink.field(F::Position);
        sink.add(o.localPosition());
        sink.field(F::Scale);
        sink.add(o.localScale());
        sink.field(F::Rotation);
        sink.add(o.localEulerAngles());
        sink.field(F::Tweens);
        sink.add(std::uint64_t{tween::count(o)});
        for (const auto& c : o.components()) {
            if (c->removed()) continue;
            sink.field(F::Components);
            sink.add(c->typeName());
            sink.field(F::Look);
            if (const auto* r = dynamic_cast<const engine::Renderer*>(c.get())) {
                sink.add(r->color.r);
                sink.add(r->color.g);
                sink.add(r->color.b);
                sink.add(r->color.a);
                sink.add(static_cast<std::uint64_t>(r->sortingOrder));
            }
            if (const auto* b = dynamic_cast<const toolkit::Button*>(c.get())) sink.add(std::uint64_t{b->enabled});
            if (const auto* im = dynamic_cast<const engine::UiImage*>(c.get())) sink.add(std::uint64_t{im->enabled});
            if (const auto* t = dynamic_cast<const toolkit::TextMesh*>(c.get())) sink.add(t->text);
            if (const auto* s = dynamic_cast<const toolkit::Sprite*>(c.get())) sink.add(s->frame);
            sink.field(F::Sound);
            if (const auto* a = dynamic_cast<const engine::AudioSource*>(c.get())) {
                sink.add(std::uint64_t{a->isPlaying()});
                sink.add(static_cast<std::uint64_t>(a->plays()));
            }
            if (const auto* p = dynamic_cast<const engine::ParticleSystem*>(c.get()))
                sink.add(static_cast<std::uint64_t>(p->plays()));
        }
    });
    if (const services::KeyValueStore* prefs = services::current().prefs) {
        sink.entry("(settings)");
        sink.field(F::Flags);
        for (const auto& [k, v] : prefs->values()) {
            sink.add(k);
            sink.add(static_cast<std::uint64_t>(v));
        }
    }
}

/// A 64-bit digest of a frame's state (see visitWorldState). Two runs that agree on it at
/// every frame played the same game.
namespace digest_detail {
struct DigestSink : Digest {
    void entry(std::string_view) {}
    void field(StateField) {}
};
}  // namespace digest_detail

inline std::uint64_t worldDigest(const engine::World& w) {
    digest_detail::DigestSink sink;
    visitWorldState(w, sink);
    return sink.value();
}

/// A frame's state split by entry and field, one byte of digest each: small enough to keep in
/// the repository for every checkpoint of a playthrough, and enough to name the first object
/// and field that part from a recording (a byte misses a change one time in 256; the frame's
/// full digest still catches it).
struct FieldTable {
    struct Entry {
        std::string name;
        std::array<Digest, kStateFields> fields;
    };
    std::vector<Entry> entries;

    /// One line: each entry as kStateFields pairs of hex digits, entries separated by spaces.
    std::string line() const {
        std::string s;
        char hex[3];
        for (const Entry& e : entries) {
            if (!s.empty()) s += ' ';
            for (const Digest& d : e.fields) {
                const std::uint64_t v = d.value();
                std::snprintf(hex, sizeof hex, "%02x",
                              static_cast<unsigned>((v ^ (v >> 8) ^ (v >> 16) ^ (v >> 32)) & 0xff));
                s += hex;
            }
        }
        return s;
    }
};

namespace digest_detail {
struct TableSink {
    FieldTable table;
    Digest* current = nullptr;
    void entry(std::string_view name) { table.entries.push_back({std::string(name), {}}); }
    void field(StateField f) { current = &table.entries.back().fields[static_cast<std::size_t>(f)]; }
    template <class T>
    void add(const T& v) {
        current->add(v);
    }
};

/// A field's name in words; the world's and the settings' own entries use two of the slots.
inline std::string fieldName(std::string_view entry, std::size_t f) {
    if (entry == "(world)")
        return f == static_cast<std::size_t>(StateField::Flags) ? "frame, scene, routines and repeated calls"
                                                                : "pointer (held, position, pressed object)";
    if (entry == "(settings)") return "stored values";
    return std::string(kStateFieldNames[f]);
}
}  // namespace digest_detail

inline FieldTable worldFieldTable(const engine::World& w) {
    digest_detail::TableSink sink;
    visitWorldState(w, sink);
    return std::move(sink.table);
}

/// The first entry and field where `now` differs from a recorded line of FieldTable::line(),
/// in words; "" when they agree.
inline std::string firstFieldDifference(const std::string& recorded, const FieldTable& now) {
    const std::string line = now.line();
    if (line == recorded) return "";
    const std::size_t width = 2 * kStateFields + 1;
    const std::size_t recordedEntries = (recorded.size() + 1) / width;
    for (std::size_t i = 0; i < now.entries.size(); ++i) {
        const std::string what = "\"" + now.entries[i].name + "\" (entry " + std::to_string(i) + " in scene order)";
        if (i >= recordedEntries) return what + " and those after it were not in the recording";
        for (std::size_t f = 0; f < kStateFields; ++f) {
            const std::size_t at = i * width + 2 * f;
            if (recorded.compare(at, 2, line, at, 2) == 0) continue;
            if (f == static_cast<std::size_t>(StateField::Name))
                return what + ": the recording had another object here (objects came, went or moved before it)";
            return what + ", field " + digest_detail::fieldName(now.entries[i].name, f);
        }
    }
    return "the recording had " + std::to_string(recordedEntries - now.entries.size()) +
           " more entries after the last one now (\"" + (now.entries.empty() ? "" : now.entries.back().name) + "\")";
}
