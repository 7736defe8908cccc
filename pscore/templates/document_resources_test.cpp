/*
 * Checks the bracket parser and the list writer on short samples, the empty cases included.
 */
#include "templates/document_resources.h"

#include <gtest/gtest.h>

#include <vector>

namespace pscore {
namespace {

TEST(DocumentResources, ABracketNamesItsResource) {
    EXPECT_EQ(bracketedResource("%%BeginResource: procset ZEL_PS_97\r\nuserdict"), "procset ZEL_PS_97");
    EXPECT_EQ(bracketedResource("%%BeginResource: file ZEL_WinNT_Utils 2.0 0\n"), "file ZEL_WinNT_Utils 2.0 0");
    EXPECT_FALSE(bracketedResource("/halftone {} def\r\n"));
    // Only the line end follows the prefix, so the name is empty and nothing is given back.
    EXPECT_FALSE(bracketedResource("%%BeginResource: \r\n"));
}

TEST(DocumentResources, ListsGiveTheFirstOnTheCommentLineAndTheRestOnContinuations) {
    const std::vector<std::string> supplied = {"procset ZEL_PS_97", "procset ZEL_ErrHandler"};
    EXPECT_EQ(resourceListComment("%%DocumentSuppliedResources:", supplied),
              "%%DocumentSuppliedResources: procset ZEL_PS_97\n%%+ procset ZEL_ErrHandler\n");
    // An empty list still ends its line, with no blank after the colon.
    EXPECT_EQ(resourceListComment("%%DocumentNeededResources:", {}), "%%DocumentNeededResources:\n");
}

}  // namespace
}  // namespace pscore
