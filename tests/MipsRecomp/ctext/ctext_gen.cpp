// Writes every function of a fixture ELF as C text, with forward
// declarations and a table by name, for a test to compile.
#include <fstream>
#include <iostream>
#include <sstream>

#include "mips_elf.h"
#include "mips_recomp/c_generator.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: mips_ctext_gen fixture.elf out.cpp\n";
        return 2;
    }
    MipsRecomp::disable_rabbitizer_pseudos();
    const mips_test::ElfImage elf = mips_test::read_mips_elf(argv[1]);
    std::ostringstream text;
    text << "#include \"ctext_forms.h\"\n\n";
    for (const auto& f : elf.context.functions) text << "ZRV_FUNC void " << f.name << "(uint8_t*, zrv_context*);\n";
    for (size_t i = 0; i < elf.context.functions.size(); i++) {
        text << '\n';
        if (!MipsRecomp::recompile_function(elf.context, i, text, {}, false)) return 1;
    }
    text << "\nconst mips_test::GeneratedFunction mips_test::generated_functions[] = {\n";
    for (const auto& f : elf.context.functions) text << "    {\"" << f.name << "\", " << f.vram << "u, " << f.name << "},\n";
    text << "};\nconst size_t mips_test::generated_function_count = " << elf.context.functions.size() << ";\n";
    std::ofstream out(argv[2]);
    out << text.str();
    return out ? 0 : 1;
}
