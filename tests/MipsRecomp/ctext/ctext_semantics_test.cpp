// The C text of the semantics fixtures, compiled at build time, run here.
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

#include "ctext_forms.h"
#include "semantic_cases.h"

namespace {

void run_generated(const std::string& name, mips_test::Machine& m) {
    for (size_t i = 0; i < mips_test::generated_function_count; i++) {
        if (name == mips_test::generated_functions[i].name) {
            mips_test::generated_functions[i].func(m.rdram.data(), &m.ctx);
            return;
        }
    }
    throw std::runtime_error("no generated function " + name);
}

}  // namespace

MIPS_SEMANTIC_TESTS(CTextSemantics, run_generated)
