// The option tree on a real sheet page: node texts from their labels and
// values, icons, the order of siblings, nodes following their conditions,
// the selection stored before the tree moves, the child sets of the
// selected node, resynchronising, the value parts' colours and pictures.
#include "items/child_sets_test.h"
#include "items/option_tree_parts.h"

#include <dxtest/root.h>
#include <win/gdi.h>
#include <win/user_windows.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

namespace uic::test {
namespace {

constexpr LONG kTree = 502;
// The item keeps the id of the selected node in this setting, so value(kSelected) tells which node
// is stored as chosen, independently of where the tree's caret stands.
const LONG kSelected = codeAt(0);

// WIN.INI of the machine's Windows directory with the decimal separator.
void writeDecimal(const dxtest::MachineRoot& root, const char* separator) {
    const std::filesystem::path dir = root.path() / "c/windows";
    std::filesystem::create_directories(dir);
    // Truncating matters because a test may call this twice: the second separator replaces the
    // first instead of following it in the file.
    std::ofstream out(dir / "win.ini", std::ios::binary | std::ios::trunc);
    out << "[intl]\r\nsDecimal=" << separator << "\r\n";
}

// One row per node record. The descriptor text carries the node's id, and settingOffset is the
// byte offset of the setting whose value the node shows.
struct Node {
    LONG descriptor;
    std::vector<LONG> texts;  // label, then values
    DWORD settingOffset;
};

// Builds a sheet page with one option tree of nine nodes and reads the result back from the real
// control. A test adjusts records or working values first, calls open(403), then changes settings
// with set() and synchronises with update(0). The records point into pairs, and the item points
// into records, so both must outlive the page.
class OptionTree : public SetsSheetTest {
protected:
    void SetUp() override {
        root.installPackageFiles();  // the common property sheet library's icons
        writeDecimal(root, ".");
        // The files are put in place before the base class sets up; the setWorking calls further
        // down need the engine, so they come after it.
        SetsSheetTest::SetUp();
        // Node 3 before node 2: siblings still stand in id order.
        const Node nodes[] = {{850, {851, 852, 853, 854}, 4}, {870, {871}, 12}, {860, {861}, 8},
                              {880, {881}, 16},         {890, {891, 892, 893}, 20}, {900, {901}, 24},
                              {910, {911}, 28},         {920, {921, 922, 923, 924}, 32}, {930, {931}, 36}};
        for (const Node& n : nodes) {
            // A list keeps its earlier vectors in place while it grows, so the pairs pointers
            // already stored in records stay valid.
            auto& p = pairs.emplace_back();
            p.push_back({n.descriptor, kAlways});
            for (LONG t : n.texts) p.push_back({t, kAlways});
            SubListRecord r{};
            r.pairCount = static_cast<DWORD>(p.size());
            // Taken only after the last push_back into p, since a growing vector would move its
            // elements and leave this pointer dangling.
            r.pairs = p.data();
            r.settingCode = codeAt(n.settingOffset);
            // Node 5 is the only one with a condition: it stands while the setting at offset 40 is
            // 0.
            r.condition = n.descriptor == 890 ? equals(40, 0) : kAlways;
            records.push_back(r);
        }
        ItemDescription tree = itemOf(35, kTree, kSelected);
        tree.entryCount = static_cast<DWORD>(records.size());
        // records must be complete here. A test that appends more has to set entryCount and
        // entries again, as the vector may have moved.
        tree.entries = records.data();
        items = {tree};
        // Each value exercises one kind of text: 25 and -5 get decimals, 255 becomes hexadecimal,
        // and 5 lies past the three listed values of node 8.
        const std::pair<DWORD, LONG> values[] = {{8, 3}, {12, 25}, {16, -5}, {28, 255}, {32, 5}, {36, 7}};
        for (auto [offset, v] : values) setWorking(offset, v);
        setWorking(0, 1);
    }
    // Writes the working bytes directly, without going through set(), so it serves to prepare
    // values before the page opens.
    void setWorking(DWORD offset, LONG v) { std::memcpy(engine->sheet().working().data() + offset, &v, sizeof v); }
    HWND tree() const { return control(kTree); }
    TVITEMW itemOf_(HTREEITEM h, WCHAR* text) const {
        TVITEMW it{};
        it.mask = TVIF_TEXT | TVIF_PARAM | TVIF_IMAGE | TVIF_CHILDREN | TVIF_STATE;
        it.hItem = h;
        it.pszText = text;
        it.cchTextMax = kNodeTextLength;
        SendMessageW(tree(), TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&it));
        return it;
    }
    HTREEITEM next(HTREEITEM h, UINT how) const {
        return reinterpret_cast<HTREEITEM>(SendMessageW(tree(), TVM_GETNEXTITEM, how, reinterpret_cast<LPARAM>(h)));
    }
    // Every node in tree order: id, text, image, children.
    struct Seen {
        LONG id;
        std::u16string text;
        int image;
        int children;
        LPARAM parameter;
        HTREEITEM item;
    };
    // Visits a node, then its children, then its next sibling, so the result has the order in
    // which a fully expanded tree shows its rows. A null handle ends each level.
    void walk(HTREEITEM h, std::vector<Seen>& out) const {
        for (; h; h = next(h, TVGN_NEXT)) {
            WCHAR text[kNodeTextLength] = {};
            const TVITEMW it = itemOf_(h, text);
            out.push_back({parameterNode(it.lParam), text, it.iImage, it.cChildren, it.lParam, h});
            walk(next(h, TVGN_CHILD), out);
        }
    }
    std::vector<Seen> nodes() const {
        std::vector<Seen> out;
        walk(next(nullptr, TVGN_ROOT), out);
        return out;
    }
    // Handles and texts are those of this moment, so tests call it again after each update. Two
    // nodes with one id would collapse into one entry here; ids() keeps both.
    std::map<LONG, Seen> byId() const {
        std::map<LONG, Seen> m;
        for (const Seen& s : nodes()) m[s.id] = s;
        return m;
    }
    std::vector<LONG> ids() const {
        std::vector<LONG> v;
        for (const Seen& s : nodes()) v.push_back(s.id);
        return v;
    }
    // The screen point of a node's text.
    POINT pointOf(LONG id) const {
        RECT r{};
        const HTREEITEM item = byId().at(id).item;
        // TVM_GETITEMRECT expects the item handle in the first bytes of the rectangle it is going
        // to fill. TRUE as its wParam then asks for the text part only, not the whole row.
        std::memcpy(&r, &item, sizeof item);
        SendMessageW(tree(), TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r));
        POINT p{r.left + 8, (r.top + r.bottom) / 2};
        // The rectangle is in the tree's client coordinates, while the callers click at screen
        // positions.
        ClientToScreen(tree(), &p);
        return p;
    }
    // How many pixels of the colour the node's text rectangle holds.
    int pixelsOf(LONG id, COLORREF colour) {
        // Lets outstanding messages run first, so that pixels are read after pending painting.
        pump();
        RECT r{};
        const HTREEITEM item = byId().at(id).item;
        std::memcpy(&r, &item, sizeof item);
        SendMessageW(tree(), TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r));
        HDC dc = GetDC(tree());
        int n = 0;
        // Only exact matches count, so blended edge pixels of a glyph are left out. Callers
        // therefore compare with 0 and not with a certain number.
        for (LONG y = r.top; y < r.bottom; ++y)
            for (LONG x = r.left; x < r.right; ++x) n += GetPixel(dc, x, y) == colour;
        ReleaseDC(tree(), dc);
        return n;
    }
    dxtest::MachineRoot root;
    std::list<std::vector<EntryPair>> pairs;
    std::vector<SubListRecord> records;
};

TEST_F(OptionTree, NodeTextsFromLabelsAndValues) {
    open(403);
    const auto m = byId();
    // Traced examples: 25 with one decimal gives 2.5, -5 with two gives -0.05, and 255 as %x gives
    // ff. Node 8 holds 5 but lists only three values and has no event id, so its label stays as it
    // is.
    const std::pair<LONG, const char16_t*> expected[] = {
        {1, u"Paper < Letter >"},   {2, u"Copies < 3 >"}, {3, u"Darkness < 2.5 >"},
        {4, u"Offset < -0.05 >"},   {5, u"Stapling < Off >"},
        {6, u"Name < %s >"},        // only integer conversions
        {7, u"Code < ff >"},        {8, u"Bin < >"},  // beyond the values, no host asked
        {9, u"Toner < 7 >"},
    };
    for (auto [id, text] : expected) {
        ASSERT_TRUE(m.count(id)) << id;
        EXPECT_EQ(m.at(id).text, text) << id;
    }
    // The value part's marks; a label without value keeps none.
    EXPECT_EQ(parameterValueStart(m.at(2).parameter), 7);
    // In "Copies < 3 >" the "<" is at index 7 and the ">" at index 11, counted from 0.
    EXPECT_EQ(parameterValueEnd(m.at(2).parameter), 11);
    EXPECT_EQ(parameterValueStart(m.at(6).parameter), 5);
    // Icons: a value's icons replace the label's; 2000 gets none.
    EXPECT_GE(m.at(1).image, 0);
    EXPECT_GE(m.at(2).image, 0) << "64004 from the common property sheet library";
    EXPECT_EQ(m.at(4).image, -1);
    EXPECT_EQ(m.at(1).children, 1) << "a branch has a button";
    EXPECT_EQ(m.at(2).children, 0);
    // Nodes 1, 3, 2 are shown 1, 2, 3.
    EXPECT_EQ(ids(), (std::vector<LONG>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(value(kSelected), 1);
    EXPECT_TRUE(shown(601)) << "node 1 claims set 1";

    writeDecimal(root, ",");
    set(codeAt(12), -125);
    // The separator is read anew whenever a decimal text is composed, so this pass already shows
    // the comma: -125 splits into -12 and 5.
    update(0);
    EXPECT_EQ(byId().at(3).text, u"Darkness < -12,5 >") << "the user's separator";
}

TEST_F(OptionTree, AValueOutsideTheListAsksTheHostOnlyWithAnEventId) {
    // An event id above 0 is what lets composeNodeText turn to the host for a value its list does
    // not hold.
    items[0].eventId = 40;
    // The stub answers 6, and node 8's value 5 is below that. The unary plus turns the lambda into
    // a plain function pointer, which can be stored in the slot.
    engine->sheet().services().slots[static_cast<int>(ds::ServicesSlot::piQueryFeatureOption)] =
        reinterpret_cast<void*>(+[](const ds::HostObject*, BYTE*, LONG, LONG) noexcept -> LONG { return 6; });
    // Static because the host hands out only the pointer, and the text is read after the answer
    // has returned.
    static const char16_t hostText[] = u"Envelope";
    engine->host().answer = [](const ItemEvent& e) -> LONG_PTR {
        if (e.code != IE_GETENTRYTEXT) return 0;
        // The three words match HostEntry in order: text, icon, selected icon.
        auto* words = static_cast<LONG_PTR*>(e.data);
        words[0] = reinterpret_cast<LONG_PTR>(hostText);
        words[1] = 2;
        words[2] = 3;
        return 1;
    };
    open(403);
    EXPECT_EQ(byId().at(8).text, u"Bin < Envelope >");
    EXPECT_GE(byId().at(8).image, 0);
}

TEST_F(OptionTree, AFalseConditionDropsTheSubtreeAndSelectsTheFirstNodeLeft) {
    setWorking(0, 5);
    open(403);
    EXPECT_EQ(value(kSelected), 5);
    EXPECT_TRUE(shown(611)) << "node 5 claims set 2";
    set(codeAt(40), 1);
    update(0);
    // Nodes 6 and 7 have no condition of their own; they go because they stand below node 5.
    EXPECT_EQ(ids(), (std::vector<LONG>{1, 2, 3, 4, 8, 9}));
    // The stored 5 no longer names a node in the tree, so the selection falls back to the first
    // one left.
    EXPECT_EQ(value(kSelected), 1);
    set(codeAt(40), 0);
    update(0);
    EXPECT_EQ(ids(), (std::vector<LONG>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

// At TVN_SELCHANGINGW, after the page handled it: the stored id and whether
// the caret had moved yet.
struct AtChanging {
    static inline std::vector<std::pair<LONG, bool>> seen;
};
// Subclasses the page and calls the former procedure first, so what it records is the state after
// the page's own handling. The header pointer is read only once the message is known to be
// WM_NOTIFY; for other messages lParam need not be a pointer.
LRESULT CALLBACK watchingPage(HWND w, UINT m, WPARAM wp, LPARAM lp) noexcept {
    const LRESULT r = CallWindowProcW(reinterpret_cast<WNDPROC>(GetPropW(w, u"test-old-proc")), w, m, wp, lp);
    const auto* h = reinterpret_cast<const NMHDR*>(lp);
    if (m == WM_NOTIFY && h->code == TVN_SELCHANGINGW) {
        const auto* change = reinterpret_cast<const NMTREEVIEWW*>(lp);
        PageData* d = sheetPageData(w);
        const auto caret = reinterpret_cast<HTREEITEM>(SendMessageW(h->hwndFrom, TVM_GETNEXTITEM, TVGN_CARET, 0));
        // The flag is true when the caret already stands on the node being selected, which
        // separates the user's notification from the one sent by the synchronisation inside it.
        AtChanging::seen.push_back({getCurrentValue(d, codeAt(0)), caret == change->itemNew.hItem});
    }
    return r;
}

TEST_F(OptionTree, KeysAndClicksStoreTheNodeBeforeTheTreeMoves) {
    open(403);
    SetPropW(page, u"test-old-proc",
             reinterpret_cast<HANDLE>(SetWindowLongPtrW(page, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&watchingPage))));
    AtChanging::seen.clear();
    SetFocus(tree());
    // Node 2 is the first child of node 1, so one step down reaches it only because node 1 is
    // expanded.
    key(VK_DOWN);
    EXPECT_EQ(value(kSelected), 2);
    EXPECT_EQ(next(nullptr, TVGN_CARET), byId().at(2).item);
    click(pointOf(5));
    EXPECT_EQ(value(kSelected), 5);
    EXPECT_EQ(next(nullptr, TVGN_CARET), byId().at(5).item);
    EXPECT_TRUE(shown(611)) << "node 5 claims set 2";
    EXPECT_FALSE(shown(601));
    // Each move: the user's TVN_SELCHANGINGW stores the id, and the
    // synchronisation it runs puts the caret on the stored node (that
    // select's own notification comes first, the caret still on the old
    // node); the user's notification ends with the caret moved.
    EXPECT_EQ(AtChanging::seen, (std::vector<std::pair<LONG, bool>>{{2, false}, {2, true}, {5, false}, {5, true}}));
    // The page gets its own procedure back before it is closed, and removing the property yields
    // exactly that pointer.
    SetWindowLongPtrW(page, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(RemovePropW(page, u"test-old-proc")));
    pressOk();
    EXPECT_EQ(workingValue(0), 5);
}

// Logs only the two messages that write nodes; reads such as TVM_GETITEMW pass unrecorded, so the
// test's own queries do not disturb the log.
LRESULT CALLBACK countingTree(HWND w, UINT m, WPARAM wp, LPARAM lp) noexcept {
    if (m == TVM_SETITEMW) ScriptedType::log.push_back("set");
    if (m == TVM_INSERTITEMW) ScriptedType::log.push_back("insert");
    return CallWindowProcW(reinterpret_cast<WNDPROC>(GetPropW(w, u"test-class-proc")), w, m, wp, lp);
}

TEST_F(OptionTree, ResynchronisingAddsNoDuplicateAndUnchangedSendsNoUpdate) {
    open(403);
    auto* s = static_cast<OptionTreeData*>(GetPropW(tree(), reinterpret_cast<LPCWSTR>(kOptionTreeProperty)));
    ASSERT_NE(s, nullptr);
    // The real procedure is stored before the counter takes its place, because countingTree looks
    // it up for every message it passes on.
    SetPropW(tree(), u"test-class-proc", reinterpret_cast<HANDLE>(s->previousProc));
    s->previousProc = &countingTree;  // the item's own procedure runs through the counter
    ScriptedType::log.clear();
    update(0);
    update(0);
    // Two passes over unchanged settings must write nothing; an insert here would mean a duplicate
    // node, a set a needless repaint.
    EXPECT_TRUE(ScriptedType::log.empty());
    EXPECT_EQ(SendMessageW(tree(), TVM_GETCOUNT, 0, 0), 9);
    set(codeAt(8), 4);
    update(0);
    // One changed setting costs one write: just node 2 is rewritten, the other eight are left
    // alone.
    EXPECT_EQ(ScriptedType::log, std::vector<std::string>{"set"});
    EXPECT_EQ(byId().at(2).text, u"Copies < 4 >");
    // Bit 0 of the parameter is the changed mark; the value's positions and the id lie above it.
    EXPECT_EQ(byId().at(2).parameter & 1, 1) << "changed in this sheet";
}

TEST_F(OptionTree, ValuePartsAreRedChangedBlueUnchangedNavyRestricted) {
    open(403);
    set(codeAt(8), 4);
    update(0);
    InvalidateRect(tree(), nullptr, TRUE);
    SetFocus(control(kTree));
    picture("controls-option-tree-white");
    EXPECT_GT(pixelsOf(2, RGB(255, 0, 0)), 0) << "changed";
    // The value part has one colour at a time, so a changed node must show no trace of the
    // unchanged blue.
    EXPECT_EQ(pixelsOf(2, RGB(0, 0, 255)), 0);
    EXPECT_GT(pixelsOf(3, RGB(0, 0, 255)), 0) << "unchanged";
    SetFocus(tree());
    click(pointOf(3));
    EXPECT_EQ(value(kSelected), 3);
    EXPECT_EQ(next(nullptr, TVGN_CARET), byId().at(3).item) << "the tree moved its caret after the store";
    picture("controls-option-tree-highlighted");

    const INT element[2] = {COLOR_WINDOW, COLOR_WINDOWTEXT};
    // System colours are shared beyond this page, so the old ones are saved here and put back
    // after the black picture.
    const COLORREF was[2] = {GetSysColor(COLOR_WINDOW), GetSysColor(COLOR_WINDOWTEXT)};
    const COLORREF black[2] = {RGB(0, 0, 0), RGB(255, 255, 255)};
    SetSysColors(2, element, black);
    InvalidateRect(tree(), nullptr, TRUE);
    picture("controls-option-tree-black");
    EXPECT_GT(pixelsOf(2, RGB(0, 255, 255)), 0) << "changed on a black window";
    SetSysColors(2, element, was);

    itemDestroy(page, &items[0], d);  // the state goes; a restricted sheet's comes
    // Emptying the tree makes the next update build every node again, and the flag is set before
    // it so that the new state is made for a restricted sheet.
    SendMessageW(tree(), TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
    d->flags |= kRestrictedSheet;
    update(0);
    InvalidateRect(tree(), nullptr, TRUE);
    picture("controls-option-tree-restricted");
    EXPECT_GT(pixelsOf(2, RGB(0, 0, 127)), 0) << "navy, never the changed colour";
    // Node 2 still holds its changed value 4, so this shows that the restriction wins over the
    // change.
    EXPECT_EQ(pixelsOf(2, RGB(255, 0, 0)), 0);
    d->flags &= ~kRestrictedSheet;
}

TEST_F(OptionTree, ARecordsWatchListsAskForARefresh) {
    // A watch list is a row of setting codes ended by -1. The records keep only pointers, so the
    // arrays have to live as long as the page is used.
    const LONG first[] = {codeAt(48), -1}, second[] = {codeAt(52), -1};
    records[1].watchList = first;
    records[2].typeWords[2] = reinterpret_cast<LONG_PTR>(second);
    open(403);
    // Takes the present values as the baseline, so each following check answers only for the one
    // setting changed after it.
    settleCopies(d);
    EXPECT_FALSE(itemNeedsRefresh(&items[0], d));
    set(codeAt(48), 1);
    EXPECT_TRUE(itemNeedsRefresh(&items[0], d));
    settleCopies(d);
    set(codeAt(52), 1);
    EXPECT_TRUE(itemNeedsRefresh(&items[0], d)) << "the second watch list";
    settleCopies(d);
    set(codeAt(44), 1);
    EXPECT_FALSE(itemNeedsRefresh(&items[0], d)) << "a setting none watches";
}

// Nine nodes and 520 more make 529 records, 17 above the 512 entries of the node table.
TEST_F(OptionTree, AFullNodeTableInsertsNothingMore) {
    // 520 more leaves under node 1, their texts the sheet's overrides.
    constexpr LONG kExtra = 520, kFirstText = 20000, kLabel = 19999;
    for (LONG i = 0; i < kExtra; ++i) {
        auto& p = pairs.emplace_back();
        p = {{kFirstText + i, kAlways}, {kLabel, kAlways}};
        SubListRecord r{};
        // Two pairs are the descriptor and the label, leaving an empty value list.
        r.pairCount = 2;
        r.pairs = p.data();
        r.settingCode = codeAt(44);
        r.condition = kAlways;
        records.push_back(r);
    }
    items[0].entryCount = static_cast<DWORD>(records.size());
    items[0].entries = records.data();
    open(403);
    // Overrides are registered for a page, so they can be added only once it is open; the update
    // below then builds the nodes from them.
    ASSERT_EQ(uiAddTextOverride(page, kLabel, u"0, 0,Extra"), 1);
    for (LONG i = 0; i < kExtra; ++i) {
        const std::string id = std::to_string(100 + i) + ",0,1";
        ASSERT_EQ(uiAddTextOverride(page, static_cast<UINT>(kFirstText + i), std::u16string(id.begin(), id.end()).c_str()),
                  1);
    }
    update(0);
    EXPECT_EQ(SendMessageW(tree(), TVM_GETCOUNT, 0, 0), kMaxNodes) << "what the table records, no more";
    update(0);
    // A node inserted without a table entry could not be recognised at the next pass and would be
    // inserted again, so the count must hold still.
    EXPECT_EQ(SendMessageW(tree(), TVM_GETCOUNT, 0, 0), kMaxNodes) << "and no copies at the next pass";
}

TEST(OptionTreeMarks, ValuePositionsThatDoNotFitGiveNone) {
    struct Case {
        std::u16string text;
        LONG start, end;
    };
    // The limits are tested from both sides: "<" fits at 255 but not at 256, and ">" fits at 2 +
    // 508 = 510 but not at 2 + 510 = 512.
    const Case cases[] = {
        {u"Copies < 3 >", 7, 11},
        {u"No value", 0, 0},
        {std::u16string(255, u'x') + u"< 1 >", 255, 259},
        {std::u16string(256, u'x') + u"< 1 >", 0, 0},
        {u"< " + std::u16string(508, u'y') + u">", 0, 510},
        {u"< " + std::u16string(510, u'y') + u">", 0, 0},
    };
    for (const Case& c : cases) {
        // Starting from -1 shows that the function writes both results even when it finds no
        // marks.
        LONG start = -1, end = -1;
        valuePositions(c.text, start, end);
        EXPECT_EQ(start, c.start) << c.text.size();
        EXPECT_EQ(end, c.end) << c.text.size();
    }
    // 8191 is the largest id that the signed field from bit 18 upwards can hold, and it must come
    // back positive. The next check fills both position fields completely.
    EXPECT_EQ(parameterNode(nodeParameter(true, 7, 11, 8191)), 8191);
    EXPECT_EQ(parameterValueEnd(nodeParameter(false, 255, 511, 3)), 511);
}

}  // namespace
}  // namespace uic::test
