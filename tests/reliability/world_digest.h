/*
 * Folds the state of an engine world into one 64-bit number, so that two runs can be compared
 * frame by frame. worldDigest walks the world, its objects, their components and the stored
 * settings, and feeds each value to a Digest, whose add overloads all end in the byte step. The
 * hash depends on order, so adding, dropping or moving an add call changes the result, and only
 * digests made by the same sequence of calls can be compared.
 */
#pragma once

#include <bit>
#include <cstdint>
#include <string_view>

#include "platform/engine/components.h"
#include "platform/engine/object.h"
#include "platform/engine/world.h"
#include "platform/services/services.h"
#include "platform/services/store.h"
#include "platform/toolkit/toolkit.h"
#include "platform/tween/tween.h"

/// A 64-bit digest of everything a frame of the game can change: each object's name, flags and
/// transform (bit for bit), its live components and what they show or play, the tweens, routines
/// and repeated calls in flight, the pointer, the scene and the stored settings. Two runs that
/// agree on it at every frame played the same game.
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

inline std::uint64_t worldDigest(const engine::World& w) {
    Digest d;
    d.add(static_cast<std::uint64_t>(w.frame()));
    d.add(static_cast<std::uint64_t>(w.sceneIndex()));
    d.add(std::uint64_t{w.routineCount()});
    d.add(std::uint64_t{w.invokeCount()});
    d.add(std::uint64_t{w.pointerHeld()});
    d.add(w.pointerScreen().x);
    d.add(w.pointerScreen().y);
    d.add(w.pressedObject() ? std::string_view(w.pressedObject()->name()) : std::string_view("-"));
    w.forEachObject([&](engine::GameObject& o) {
        d.add(o.name());
        // One bit per flag: an active, kept-alive object that is not destroyed gives 1 + 2 + 8 =
        // 11.
        d.add(std::uint64_t{o.activeSelf()} | std::uint64_t{o.activeInHierarchy()} << 1 |
              std::uint64_t{o.destroyed()} << 2 | std::uint64_t{o.keepAlive()} << 3);
        d.add(o.localPosition());
        d.add(o.localScale());
        d.add(o.localEulerAngles());
        d.add(std::uint64_t{tween::count(o)});
        for (const auto& c : o.components()) {
            if (c->removed()) continue;
            d.add(c->typeName());
            // The casts are separate tests, not an else chain, so a component adds fields for each
            // type it matches.
            if (const auto* r = dynamic_cast<const engine::Renderer*>(c.get())) {
                d.add(r->color.r);
                d.add(r->color.g);
                d.add(r->color.b);
                d.add(r->color.a);
                d.add(static_cast<std::uint64_t>(r->sortingOrder));
            }
            if (const auto* b = dynamic_cast<const toolkit::Button*>(c.get())) d.add(std::uint64_t{b->enabled});
            if (const auto* im = dynamic_cast<const engine::UiImage*>(c.get())) d.add(std::uint64_t{im->enabled});
            if (const auto* t = dynamic_cast<const toolkit::TextMesh*>(c.get())) d.add(t->text);
            if (const auto* s = dynamic_cast<const toolkit::Sprite*>(c.get())) d.add(s->frame);
            if (const auto* a = dynamic_cast<const engine::AudioSource*>(c.get())) {
                d.add(std::uint64_t{a->isPlaying()});
                d.add(static_cast<std::uint64_t>(a->plays()));
            }
            if (const auto* p = dynamic_cast<const engine::ParticleSystem*>(c.get()))
                d.add(static_cast<std::uint64_t>(p->plays()));
        }
    });
    if (const services::KeyValueStore* prefs = services::current().prefs)
        for (const auto& [k, v] : prefs->values()) {
            d.add(k);
            d.add(static_cast<std::uint64_t>(v));
        }
    return d.value();
}
