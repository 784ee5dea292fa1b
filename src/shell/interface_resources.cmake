# Writes the resource list of the interface files: every file under INTERFACE_DIR, in a stable
# order, into OUTPUT. Included at configure time for the placeholder page and run with `cmake -P`
# after each interface build, whose file names carry content hashes.
file(GLOB_RECURSE files RELATIVE ${INTERFACE_DIR} ${INTERFACE_DIR}/*)
list(SORT files)
set(entries "")
foreach(f ${files})
  # Already-compressed formats are stored as they are; text is compressed.
  set(compressed "true")
  if(f MATCHES "\\.(woff2?|png|jpe?g|webp|gif|ico)$")
    set(compressed "false")
  endif()
  string(REPLACE "&" "&amp;" xml_name "${f}")
  string(REPLACE "<" "&lt;" xml_name "${xml_name}")
  string(APPEND entries "    <file compressed=\"${compressed}\">${xml_name}</file>\n")
endforeach()
file(WRITE ${OUTPUT} "<?xml version=\"1.0\" encoding=\"UTF-8\"?>
<gresources>
  <gresource prefix=\"/app/velmorada/ui\">
${entries}  </gresource>
</gresources>
")
