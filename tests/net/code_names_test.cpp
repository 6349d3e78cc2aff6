/*
 * flag_names joins the names of the set flags with '|' in one fixed order, whatever order the
 * flags are combined in, and gives "0" for none. event_name names a known event and renders an
 * unknown code as "NE_" plus its number.
 */
#include "net/code_names.h"

#include <gtest/gtest.h>

#include "net/client_codes.h"

namespace {

TEST(CodeNames, FlagAndEventNames) {
    EXPECT_EQ(net::flag_names(0), "0");
    EXPECT_EQ(net::flag_names(net::HF_OK), "HF_OK");
    EXPECT_EQ(net::flag_names(net::HF_TIMEOUT | net::HF_FAILED | net::HF_OK),
              "HF_OK|HF_FAILED|HF_TIMEOUT");
    EXPECT_EQ(net::flag_names(net::HF_HEAD | net::HF_MOVED | net::HF_FAILED),
              "HF_HEAD|HF_FAILED|HF_MOVED");
    EXPECT_EQ(net::event_name(net::NE_REQUEST_SENT), "NE_REQUEST_SENT");
    EXPECT_EQ(net::event_name(77), "NE_77");
}

}  // namespace
