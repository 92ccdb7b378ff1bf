# Writes OUT, a header with the hash of the sources that shape what a run takes from the film
# pages and writes (the line rules, the page texts, the capacities, the digest's own form), so
# that a site's digest written by another build of them is never trusted. LIST names the
# sources, one a line; only their bytes count, in the order of their paths.
file(STRINGS ${LIST} sources)
set(all "${VERSION}\n")
foreach(source IN LISTS sources)
  file(SHA256 ${source} hash)
  string(APPEND all "${hash}\n")
endforeach()
string(SHA256 hash "${all}")
string(CONCAT text "// Made by cmake/shape_sources.cmake: the hash of the sources that shape a run's output.\n"
                     "#pragma once\n\n"
                     "namespace orvandex {\n\n"
                     "inline constexpr char kShapeSourcesHash[] = \"${hash}\";\n"
                     "inline constexpr char kShapeProgramVersion[] = \"${VERSION}\";\n\n"
                     "}  // namespace orvandex\n")
file(WRITE ${OUT}.new "${text}")
file(COPY_FILE ${OUT}.new ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.new)
