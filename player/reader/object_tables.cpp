// The object tables and the on-demand loading of definitions.
#include "reader/object_tables.h"

#include "reader/file_access.h"
#include "reader/journal_reader.h"
#include "reader/player_context.h"

#include <journal/record_parts.h>

#include <algorithm>
#include <new>

namespace player {
namespace {

std::vector<std::unique_ptr<ObjectDef>>::const_iterator entryOf(
    const std::vector<std::unique_ptr<ObjectDef>>& chain, DWORD key) {
    return std::find_if(chain.begin(), chain.end(), [key](const auto& def) { return def->key == key; });
}

bool knownKind(ObjectKind kind) { return kind >= kObjectBrush && kind <= kObjectFontFile; }

// Kinds count from 1, so brushes (1) use tables[0] and font files (4) tables[3]. Clip (0) has no
// slot and would index far out of range, so knownKind has to pass first.
std::unique_ptr<ObjectTable>& slotOf(PlayerContext& ctx, ObjectKind kind) { return ctx.objects.tables[kind - 1]; }

// The record types that define each kind.
bool typeSuits(ObjectKind kind, BYTE type) {
    using namespace journal;
    switch (kind) {
    case kObjectClip: return type == kRecordClip;
    case kObjectBrush: return type == kRecordBrush;
    case kObjectPen: return type == kRecordCosmeticPen || type == kRecordLineAttrs;
    case kObjectFont: return type == kRecordDefaultFont || type == kRecordFont;
    // Installed font files end here too, so a load on demand of that kind fails.
    default: return false;
    }
}

// Steps 2 to 4 of a load at key; the caller restores the position.
ObjectDef* playDefinitionAt(PlayerContext& ctx, DWORD key, ObjectKind kind) {
    BYTE type = 0;
    // Reading the type byte also leaves the position at the record's body, where the handler takes
    // over.
    if (jpSeek(ctx.journal, &ctx, key, FILE_BEGIN) != 0 || !jpReadValue(ctx, type)) return ctx.fail(), nullptr;
    if (!typeSuits(kind, type)) return ctx.fail(), nullptr;
    if (jpRecordHandler(type)(ctx) != kPlayOk) return ctx.fail(), nullptr;
    // A clip record leaves nothing to look up, so success and failure both answer null; only the
    // error code tells them apart.
    if (kind == kObjectClip) return nullptr;
    // The handler answers only a code, so the load succeeds only if a definition now stands in the
    // table under this same offset.
    ObjectDef* def = jpObjectFind(ctx, kind, key);
    if (!def) ctx.fail();
    return def;
}

}  // namespace

ObjectDef* ObjectTable::create(DWORD key, std::unique_ptr<ObjectDef> def) {
    auto& chain = buckets_[key % kObjectBuckets];
    def->key = key;
    try {
        // If push_back throws, def still owns the definition, which is freed on return, and the
        // chain is unchanged.
        chain.push_back(std::move(def));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return chain.back().get();
}

ObjectDef* ObjectTable::find(DWORD key) const {
    const auto& chain = buckets_[key % kObjectBuckets];
    // The newest entry of a key is its chain's head; keys are unique anyway.
    const auto at = std::find_if(chain.rbegin(), chain.rend(), [key](const auto& def) { return def->key == key; });
    return at == chain.rend() ? nullptr : at->get();
}

void ObjectTable::remove(DWORD key) {
    auto& chain = buckets_[key % kObjectBuckets];
    const auto at = entryOf(chain, key);
    if (at != chain.end()) chain.erase(at);
}

// visit must not create or remove entries of this table, since changing a chain can invalidate the
// iterators in use.
void ObjectTable::walk(const std::function<bool(ObjectDef&)>& visit) const {
    for (const auto& chain : buckets_)
        for (auto def = chain.rbegin(); def != chain.rend(); ++def)
            if (!visit(**def)) return;
}

ObjectDef* jpObjectCreate(PlayerContext& ctx, ObjectKind kind, DWORD key, std::unique_ptr<ObjectDef> def) {
    if (!knownKind(kind) || !def) return nullptr;
    auto& table = slotOf(ctx, kind);
    if (!table) {
        try {
            table = std::make_unique<ObjectTable>();
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
    }
    return table->create(key, std::move(def));
}

ObjectDef* jpObjectFind(PlayerContext& ctx, ObjectKind kind, DWORD key) {
    if (!knownKind(kind) || !slotOf(ctx, kind)) return nullptr;
    return slotOf(ctx, kind)->find(key);
}

void jpObjectRemove(PlayerContext& ctx, ObjectKind kind, DWORD key) {
    if (knownKind(kind) && slotOf(ctx, kind)) slotOf(ctx, kind)->remove(key);
}

bool jpObjectWalk(PlayerContext& ctx, ObjectKind kind, const std::function<bool(ObjectDef&)>& visit) {
    if (!knownKind(kind) || !slotOf(ctx, kind)) return false;
    slotOf(ctx, kind)->walk(visit);
    return true;
}

// ObjectDef's destructor deletes no GDI object, so realised ones have to go first. With the slots
// empty, lookups answer null until jpObjectCreate makes a new table.
void jpObjectTablesFree(PlayerContext& ctx) {
    for (ObjectKind kind : {kObjectPen, kObjectBrush, kObjectFont, kObjectFontFile}) slotOf(ctx, kind).reset();
}

ObjectLoad::ObjectLoad(PlayerContext& ctx, DWORD key) : ctx_(ctx) {
    std::vector<DWORD>& loading = ctx.objects.loading;
    // With kMaxDepth 2, a load of key 100 may start one of key 200, but a third is refused. A key
    // already listed would lead back to itself without end.
    if (loading.size() >= kMaxDepth || std::find(loading.begin(), loading.end(), key) != loading.end()) {
        ctx.fail();
        return;
    }
    try {
        loading.push_back(key);
    } catch (const std::bad_alloc&) {
        ctx.fail();
        return;
    }
    // Set only after the push, so a refused load does not pop a key that belongs to an outer one.
    entered_ = true;
}

ObjectLoad::~ObjectLoad() {
    if (entered_) ctx_.objects.loading.pop_back();
}

ObjectDef* jpLoadObject(PlayerContext& ctx, DWORD key, ObjectKind kind) {
    const std::int64_t back = jpTell(ctx.journal, &ctx);
    if (back < 0) return ctx.fail(), nullptr;
    ObjectDef* def = nullptr;
    // The guard lives only for this if, so the key is off the list before the position is
    // restored. The seek back also runs after a failed load, because the caller may be in the
    // middle of reading its own record.
    if (ObjectLoad load(ctx, key); load) def = playDefinitionAt(ctx, key, kind);
    if (jpSeek(ctx.journal, &ctx, back, FILE_BEGIN) != 0) return ctx.fail(), nullptr;
    return def;
}

int jpSkipReserved(PlayerContext& ctx) {
    DWORD ignored = 0;
    jpReadValue(ctx, ignored);
    return ctx.error();
}

}  // namespace player
