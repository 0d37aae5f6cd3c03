// What lives for one run: the counts, the output folder and the names created in it.
#pragma once

#include <cstdint>
#include <string>

#include "run/OutputName.h"

namespace mervola {

struct RunState {
    std::int64_t mail_count = 0;
    std::int64_t extract_count = 0;
    std::int64_t target_count = 0;
    std::string out_folder;
    CreatedNames created_names;
};

}  // namespace mervola
