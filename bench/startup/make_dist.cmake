# cmake -DSOURCE=<dist> -DDEST=<bench dist> -DBEACON=<bench-beacon.js> -DREADY=<ready-beacon.js> -P make_dist.cmake
# Copies the built front end and adds the paint beacon as the page's last module script and the
# ready beacon as its first script. Root paths become relative so the same folder also loads from
# a file:// URL.
if(NOT EXISTS ${SOURCE}/index.html)
  message(FATAL_ERROR "no built front end in ${SOURCE} (npm run build)")
endif()
file(REMOVE_RECURSE ${DEST})
file(COPY ${SOURCE}/ DESTINATION ${DEST})
file(COPY ${BEACON} ${READY} DESTINATION ${DEST})

file(READ ${DEST}/index.html page)
string(REGEX REPLACE "(src|href)=\"/([^/])" "\\1=\"./\\2" page "${page}")
# A classic script runs while the head is parsed, before any module script.
string(REPLACE "<head>" "<head>\n    <script src=\"./ready-beacon.js\"></script>" page "${page}")
# Module scripts run in document order, so the paint beacon starts after the application's entry.
string(REPLACE "</head>" "  <script type=\"module\" src=\"./bench-beacon.js\"></script>\n  </head>" page "${page}")
file(WRITE ${DEST}/index.html "${page}")
