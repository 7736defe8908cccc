// The definitions the journal's records refer to by offset (brushes, pens,
// fonts, installed font files), kept in one table per kind and keyed by the
// offset of the defining record; a definition the player has not met yet is
// read from its place in the journal when a record first asks for it. At most
// five brushes, pens and fonts stay realised as GDI objects, the least
// recently used being deleted when a sixth is needed.
#pragma once

#include <win/gdi.h>

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

namespace player {

struct PlayerContext;

enum ObjectKind : DWORD {
    kObjectClip = 0,  // not kept: only asks jpLoadObject to play a clip record
    kObjectBrush = 1,
    kObjectPen = 2,
    kObjectFont = 3,
    kObjectFontFile = 4,
};
inline constexpr std::size_t kObjectKinds = 4;
inline constexpr std::size_t kObjectBuckets = 31;
inline constexpr int kCacheCapacity = 5;

// What every kept definition shares: its key and, for brushes, pens and
// fonts, the GDI object made from it and the object the DC held before it
// was selected. A definition owns its memory; its GDI object is deleted by
// the cache before the definition goes.
struct ObjectDef {
    virtual ~ObjectDef() = default;
    // True when the cache, evicting the definition's GDI object, deletes the
    // definition with it (a pattern brush, whose data is read again on its
    // next use).
    virtual bool evictedWhole() const { return false; }
    DWORD key = 0;
    HGDIOBJ realised = nullptr;
    HGDIOBJ previous = nullptr;
};

// 31 chains, a key's chain chosen by the key modulo 31; a chain is kept in a
// vector whose back is its head.
class ObjectTable {
public:
    ObjectDef* create(DWORD key, std::unique_ptr<ObjectDef> def);
    ObjectDef* find(DWORD key) const;
    void remove(DWORD key);
    // Every entry, bucket 0 to 30, each chain from its head, until visit answers false.
    void walk(const std::function<bool(ObjectDef&)>& visit) const;

private:
    std::array<std::vector<std::unique_ptr<ObjectDef>>, kObjectBuckets> buckets_;
};

// The keys of the realised objects of one kind, most recently used first.
struct ObjectCache {
    int count = 0;
    int capacity = kCacheCapacity;
    std::array<DWORD, kCacheCapacity> keys{};
};

// The player's object state, inside the PlayerContext.
struct PlayerObjects {
    std::array<std::unique_ptr<ObjectTable>, kObjectKinds> tables;  // by kind - 1, made on first use
    std::array<ObjectCache, 3> caches;                              // brushes, pens, fonts
    std::vector<DWORD> loading;  // keys of the on-demand loads in progress, outermost first
};

// The tables. jpObjectCreate enters def under key (making the kind's table
// on first use) and answers it; none for an unknown kind or when memory runs
// out. Callers look a key up before they define it.
ObjectDef* jpObjectCreate(PlayerContext& ctx, ObjectKind kind, DWORD key, std::unique_ptr<ObjectDef> def);
ObjectDef* jpObjectFind(PlayerContext& ctx, ObjectKind kind, DWORD key);
// Frees the definition; what it realised must be gone already.
void jpObjectRemove(PlayerContext& ctx, ObjectKind kind, DWORD key);
// True when the kind's table exists, also after visit stopped the walk.
bool jpObjectWalk(PlayerContext& ctx, ObjectKind kind, const std::function<bool(ObjectDef&)>& visit);
// Frees the tables: pens, brushes, fonts, then installed font files.
void jpObjectTablesFree(PlayerContext& ctx);

// A new definition of type Def (zero-filled) under key, or none.
template <class Def>
Def* jpObjectCreateAs(PlayerContext& ctx, ObjectKind kind, DWORD key) {
    std::unique_ptr<Def> def;
    try {
        def = std::make_unique<Def>();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    def->key = key;
    return static_cast<Def*>(jpObjectCreate(ctx, kind, key, std::move(def)));
}
template <class Def>
Def* jpObjectFindAs(PlayerContext& ctx, ObjectKind kind, DWORD key) {
    return static_cast<Def*>(jpObjectFind(ctx, kind, key));
}

// Reads the definition at journal offset key with its record's own handler
// and answers it; the file position is back where it was on every path. A
// record of a type the kind does not take, a failed handler or a key still
// undefined afterwards is error 1 and answers none. Kind 0 plays the clip
// record there and answers none.
ObjectDef* jpLoadObject(PlayerContext& ctx, DWORD key, ObjectKind kind);

// On-demand loads nest only as deep as the journal's references do (a
// brush's colour table, a font's file); a deeper chain, or a key that is
// already being loaded, is error 1. Hold one of these while a definition is
// read on demand.
class ObjectLoad {
public:
    static constexpr std::size_t kMaxDepth = 2;
    ObjectLoad(PlayerContext& ctx, DWORD key);
    ~ObjectLoad();
    ObjectLoad(const ObjectLoad&) = delete;
    ObjectLoad& operator=(const ObjectLoad&) = delete;
    explicit operator bool() const { return entered_; }

private:
    PlayerContext& ctx_;
    bool entered_ = false;
};

// The caches of brushes (kind 1), pens (2) and fonts (3).
void jpCacheInit(PlayerContext& ctx);
// A newly realised object, as the most recent; a full cache evicts first. A
// key listed already is only touched.
void jpCacheInsert(PlayerContext& ctx, ObjectKind kind, DWORD key);
// An object used again, as the most recent.
void jpCacheTouch(PlayerContext& ctx, ObjectKind kind, DWORD key);
// Deletes the least recently used object of a full cache: a pattern brush
// whole (it is read again on its next use), any other object its GDI object only.
void jpCacheEvict(PlayerContext& ctx, ObjectKind kind);
// Deletes every realised object whole; while the DC still exists.
void jpCacheReleaseAll(PlayerContext& ctx);

// A definition's realised object selected into the printer DC, the object
// it replaces remembered; and that object put back. Answer the error code.
int jpSelectRealised(PlayerContext& ctx, ObjectDef& def);
int jpDeselectRealised(PlayerContext& ctx, ObjectKind kind, DWORD key);
// Deletes the definition's GDI object; the definition stays.
void jpDropRealised(PlayerContext& ctx, ObjectKind kind, DWORD key);
// Deletes the definition whole: its GDI object, then the definition with
// everything it owns.
void jpDeleteDefinition(PlayerContext& ctx, ObjectKind kind, DWORD key);

// Records 12, 13 and 14: four bytes, ignored.
int jpSkipReserved(PlayerContext& ctx);

}  // namespace player
