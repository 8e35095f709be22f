# Joins the files of PARTS, in order, into OUTPUT.
file(WRITE ${OUTPUT} "")
foreach(part IN LISTS PARTS)
  file(READ ${part} text)
  file(APPEND ${OUTPUT} "${text}")
endforeach()
