// Building blocks for writing TemplatePrograms as constant tables: texts,
// choices by a setting, conditions and calls, each a static record that the
// items point at.
#pragma once

#include <settings/field_layout.h>
#include <settings/setting_codes.h>
#include "templates/template_program.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace pscore::tpl {

// The public array makes this type usable as a template argument, and such an argument has static
// storage, so the records below can keep pointers to s.
template <std::size_t N>
struct Lit {
    char s[N];
    constexpr Lit(const char (&a)[N]) {
        for (std::size_t i = 0; i < N; ++i) s[i] = a[i];
    }
    // Length without the closing NUL: "ab" gives N = 3 and size 2. The NUL is still copied into s,
    // because hex text of length 0 is read up to it.
    static constexpr DWORD size = N - 1;
};

// Rule opcodes of the evaluator.
inline constexpr LONG Eq = -1, Ne = -2, And = -3, Or = -4, Not = -5, Gt = -6, Lt = -7, Ge = -8, Le = -9;
inline constexpr LONG Second = -11, First = -12, StrLen = -32;

// A setting's SettingCode by name, in whichever block holds it.
consteval LONG S(std::string_view name) {
    // The blocks are tried in this order, so a name found in two of them means the devmode one.
    // at() searches in the same order, which keeps a rule and a locator on the same field.
    for (ds::SettingsBlock b : {ds::SettingsBlock::Devmode, ds::SettingsBlock::Printer, ds::SettingsBlock::System})
        if (ds::layout_detail::find(ds::blockLayout(b), name).name) return static_cast<LONG>(ds::settingCode(b, name));
    // Reaching a throw in a consteval function is a compile error, so a misspelt setting name
    // stops the build.
    throw "no such setting";
}

// A setting's locator by name.
consteval Locator at(std::string_view name) {
    constexpr struct { ds::SettingsBlock block; DWORD kind; } kBlocks[] = {
        {ds::SettingsBlock::Devmode, kLocDevmode}, {ds::SettingsBlock::Printer, kLocPrinter},
        {ds::SettingsBlock::System, kLocSystem}};
    for (auto b : kBlocks) {
        // The offset counts from the start of the block, not of the whole settings buffer.
        ds::PlacedField f = ds::layout_detail::find(ds::blockLayout(b.block), name);
        if (f.name) return {b.kind, static_cast<LONG>(f.offset), f.size};
    }
    throw "no such setting";
}

// The closing -10 is added here, so callers list only their own words: kRule<Eq, 4, 1> is {-1, 4,
// 1, -10}.
template <LONG... W>
inline constexpr LONG kRule[] = {W..., -10};

template <Lit L, DWORD F>
inline constexpr EmitRecord kText{0, L.s, L.size, F, 0};
template <WORD Id>
inline constexpr EmitRecord kResource{0, nullptr, 0, 0, Id};

// A literal text; F: kEmitHex, kEmitGuarded, kEmitNotInEps.
template <Lit L, DWORD F = 0>
constexpr TemplateItem text() { return {TplEmit, &kText<L, F>}; }
// A PJL line: hex-escaped text up to its NUL.
template <Lit L>
inline constexpr EmitRecord kPjl{0, L.s, 0, kEmitHex, 0};
template <Lit L>
constexpr TemplateItem pjl() { return {TplEmit, &kPjl<L>}; }
template <WORD Id>
constexpr TemplateItem procset() { return {TplEmit, &kResource<Id>}; }

// One text per setting value, 0 first; values past the list write nothing.
template <DWORD F, Lit... L>
inline constexpr EmitRecord kChoices[] = {{0, L.s, F & kEmitHex ? 0 : L.size, F, 0}..., {-1, nullptr, 0, 0, 0}};
template <Locator A, DWORD F, Lit... L>
inline constexpr SelectEmitOperand kSelect{kChoices<F, L...>, A};
// With two texts, value 0 writes the first and 1 the second; 2 or a negative value lands on the
// closing record, which has no text. Hex texts get length 0 and so run to their NUL.
template <Locator A, DWORD F, Lit... L>
constexpr TemplateItem choose() { return {TplSelectEmit, &kSelect<A, F, L...>}; }

template <DWORD F>
inline constexpr EmitRecord kFlags{0, nullptr, 0, F, 0};
template <Locator A, DWORD F>
inline constexpr ValueOperand kValue{&kFlags<F>, A};
template <Locator A, DWORD F = 0>
constexpr TemplateItem number() { return {TplEmitNumber, &kValue<A, F>}; }
template <Locator A, DWORD F = 0>
constexpr TemplateItem string() { return {TplEmitString, &kValue<A, F>}; }

template <const LONG* R, const TemplateItem* T, const TemplateItem* F>
inline constexpr IfOperand kIf{R, T, F};
// T and F need static storage, as their addresses are template arguments. The chosen list must
// finish with ret() for the run to come back to the item after this one.
template <const LONG* R, const TemplateItem* T, const TemplateItem* F = nullptr>
constexpr TemplateItem when() { return {TplIf, &kIf<R, T, F>}; }

template <DWORD N, DWORD F>
inline constexpr FragmentOperand kFragment{0, 0, N, F};
template <DWORD N, DWORD F = 0>
constexpr TemplateItem fragment() { return {TplFragment, &kFragment<N, F>}; }

template <DWORD N>
inline constexpr CallProgramOperand kSub{0, 0, N};
template <DWORD N>
constexpr TemplateItem subProgram() { return {TplCallProgram, &kSub<N>}; }

template <const TemplateItem* L>
constexpr TemplateItem call() { return {TplCallList, L}; }

template <DWORD Code, DWORD Flag>
inline constexpr ModelActionOperand kAction{0, Code, Flag};
template <DWORD Code, DWORD Flag>
constexpr TemplateItem modelAction() { return {TplModelAction, &kAction<Code, Flag>}; }

template <DWORD Id, const TemplateItem* Fallback>
inline constexpr InjectionOperand kInjection{Id, Fallback};
template <DWORD Id, const TemplateItem* Fallback = nullptr>
constexpr TemplateItem injection() { return {TplInjection, &kInjection<Id, Fallback>}; }

template <DWORD Subtype, Locator A, LONG Value, const TemplateItem* Sub>
inline constexpr SpoolRecordOperand kSpool{Subtype, A, Value, Sub};
// The default locator has size 0, so a subtype that takes a name gets an empty one.
template <DWORD Subtype, Locator A = Locator{kLocDevmode, 0, 0}, LONG Value = 0, const TemplateItem* Sub = nullptr>
constexpr TemplateItem spoolRecord() { return {TplSpoolRecord, &kSpool<Subtype, A, Value, Sub>}; }

constexpr TemplateItem ret() { return {TplReturn, nullptr}; }
// Stops the current run even from inside a called list, so lists meant to be called finish with
// ret() instead.
constexpr TemplateItem end() { return {TplEnd, nullptr}; }

// "COMMAND=", a quotation mark, the value cleaned of quotes and control
// bytes, a quotation mark, CR LF.
template <Lit L, Locator A>
inline constexpr TemplateItem kValueLine[] = {pjl<L>(), pjl<"\"">(), string<A, kEmitPjlValue>(), pjl<"\"\r\n">(), ret()};
template <Lit L, Locator A>
constexpr TemplateItem valueLine() { return call<kValueLine<L, A>>(); }

}  // namespace pscore::tpl
