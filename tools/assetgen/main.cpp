/*
 * Reads the catalog and output paths from the command line, runs the generator once and turns the
 * outcome into an exit code.
 */
#include <CLI/CLI.hpp>
#include <cstdio>
#include <exception>

#include "Generator.h"

int main(int argc, char** argv) {
    tessera::assetgen::GeneratorOptions options;
    CLI::App app{"Generates the item catalog, atlas, resource pack and sounds of Tessera"};
    app.add_option("--catalog", options.catalogPath, "catalog table")->required();
    app.add_option("--out", options.outDir, "assets root to write")->required();
    app.add_option(
        "--contact-sheet", options.contactSheetPath,
        "also write every item with its id and name, and the outfits over every body frame, for review");
    app.add_option("--sample-sheet", options.sampleSheetPath,
                   "also write a small labelled sample of every family");
    // Returns from main on a parse error or --help, so generation starts only once both required
    // paths are given.
    CLI11_PARSE(app, argc, argv);
    try {
        tessera::assetgen::Generate(options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "assetgen: %s\n", e.what());
        // A nonzero code lets a calling build step stop on failure.
        return 1;
    }
    return 0;
}
