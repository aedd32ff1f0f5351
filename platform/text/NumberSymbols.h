// The separators and signs a culture writes numbers with. Digits are always the
// ASCII digits: stored amounts must read back on any device.
#pragma once

#include <string>

namespace engine::text {

struct NumberSymbols {
    std::string decimal = ".";
    std::string group = ",";
    std::string minus = "-";
    std::string plus = "+";
    int primaryGrouping = 3;    // digits in the group next to the decimal separator
    int secondaryGrouping = 0;  // digits in the other groups; 0 means the same as the primary

    // The culture-independent form: "-1234.5", grouped "1,234.5".
    static const NumberSymbols& invariant() {
        static const NumberSymbols s;
        return s;
    }
};

}  // namespace engine::text
