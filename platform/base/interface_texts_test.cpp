#include "dx/interface_texts.h"

#include "win/sysinfo.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The platform's texts read in Spanish for any Spanish interface and stay
// as written for any other; a text of no translation stays as written.
TEST(InterfaceTexts, SpanishForASpanishInterfaceAsWrittenOtherwise) {
    struct Case {
        const char16_t* english;
        const char16_t* spanish;
    };
    const Case cases[] = {
        {u"Properties for ", u"Propiedades de "},
        {u"OK", u"Aceptar"},
        {u"Cancel", u"Cancelar"},
        {u"&Apply", u"&Aplicar"},
        {u"Help", u"Ayuda"},
        {u"&Yes", u"&Sí"},
        {u"Font st&yle:", u"&Estilo:"},
        {u"Files of &type:", u"&Tipo:"},
        {u"Printer status", u"Printer status"},
    };
    for (LANGID spanish : {LANGID{0x0c0a}, LANGID{0x080a}, LANGID{0x040a}}) {
        dx::setInterfaceLanguage(spanish);
        for (const Case& c : cases) EXPECT_EQ(std::u16string(dx::interfaceText(c.english)), c.spanish) << spanish;
    }
    for (LANGID other : {LANGID{0x0409}, LANGID{0x0809}, LANGID{0x0407}}) {
        dx::setInterfaceLanguage(other);
        for (const Case& c : cases) EXPECT_EQ(dx::interfaceText(c.english), c.english) << other;
    }
    EXPECT_EQ(dx::interfaceText(nullptr), nullptr);
    dx::resetInterfaceLanguage();
}

}  // namespace
