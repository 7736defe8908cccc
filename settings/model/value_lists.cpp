// Public DEVMODE values and the private setting values they map to, and the
// smaller lists of the records.
#include "model/model_lists.h"
#include "model/model_rules.h"

namespace ds::lists {

constexpr ValuePair kEnd = {kListEnd, kListEnd};

// {public, private}
constinit const ValuePair kResolutionValues[] = {{600, 0}, kEnd};                       // dmYResolution, dmPrintQuality
constinit const ValuePair kTrueTypeValues[] = {{1, 0}, {2, 1}, {4, 2}, kEnd};            // dmTTOption
constinit const ValuePair kOrientationValues[] = {{1, 0}, {2, 1}, kEnd};                 // dmOrientation
constinit const ValuePair kDuplexValues[] = {{1, 0}, {2, 1}, {3, 2}, {4, 3}, kEnd};      // dmDuplex
constinit const ValuePair kCollateValues[] = {{0, 0}, {1, 1}, kEnd};                     // dmCollate
constinit const ValuePair kColourValues[] = {{1, 1}, {2, 2}, kEnd};                      // dmColor

// Four pair lists without a reader.
constinit const ValuePair kExtraPairs1[] = {{1, 0}, kEnd};
constinit const ValuePair kExtraPairs2[] = {{1, 0}, kEnd};
constinit const ValuePair kExtraPairs3[] = {{1, 0}, kEnd};
constinit const ValuePair kExtraPairs4[] = {{1, 0}, kEnd};

// The one resolution; the model description states no condition for it.
constinit const ResolutionRow kResolutions[] = {
    {600, 600, nullptr},
    {kListEnd, kListEnd, nullptr},
};

// Pages per sheet; none is conditional.
constinit const RuleRow kNupList[] = {
    {1, nullptr}, {2, nullptr}, {4, nullptr}, {6, nullptr}, {8, nullptr},
    {kListEnd, nullptr},
};

constinit const PersonalityRow kPersonalities[] = {
    {u"PS", RuleOrValue{1, nullptr}},  // always
};

constinit const DatatypeRow kDatatypes[] = {
    {u"RAW", 0},
    {u"EPS", 0},
};

constinit const ConditionMessageList kConditionMessages1 = {0, nullptr};
constinit const ConditionMessageList kConditionMessages2 = {0, nullptr};
constinit const ConditionMessageList kConditionMessages3 = {0, nullptr};

// Spool record mode is on for every model: the stated rule is the constant 1.
constinit const SpoolRecordMode kSpoolRecordMode = {&rules::kAlways};

constinit const DWORD kZeroBlock[4] = {};
constinit const DWORD kZeroWord[1] = {};

}  // namespace ds::lists
