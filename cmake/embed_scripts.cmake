# Writes every page script as a constant: js/core.js becomes platform::scripts::core.
file(WRITE ${OUT} "// Generated from platform/js; do not edit.\n#include <string_view>\nnamespace platform::scripts {\n")
foreach(script ${SCRIPTS})
  get_filename_component(name ${script} NAME_WE)
  string(REPLACE "-" "_" name ${name})
  file(READ ${script} body)
  file(APPEND ${OUT} "extern const std::string_view ${name};\nconst std::string_view ${name} = R\"__js__(${body})__js__\";\n")
endforeach()
file(APPEND ${OUT} "}\n")
