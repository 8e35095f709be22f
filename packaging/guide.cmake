# Renders the README's part for users, everything before "# For developers", as the
# HTML page that the window's site link opens: the guide installed with the calendar.
#
#   cmake -DREADME=README.md -DMARKDOWN=markdown_py -DOUT=guide.html -P guide.cmake
file(READ "${README}" text)
string(FIND "${text}" "\n# For developers" end)
string(SUBSTRING "${text}" 0 ${end} text)
# The screenshot is installed beside the page; the developers' part is not installed.
string(REPLACE "](docs/screenshot.png)" "](screenshot.png)" text "${text}")
string(REGEX REPLACE "\\[([^]]*)\\]\\(#[^)]*\\)" "\\1" text "${text}")
file(WRITE "${OUT}.md" "${text}")
execute_process(COMMAND "${MARKDOWN}" -x tables -o html "${OUT}.md"
                OUTPUT_VARIABLE body COMMAND_ERROR_IS_FATAL ANY)
file(REMOVE "${OUT}.md")
file(WRITE "${OUT}" "<!DOCTYPE html>
<html lang=\"ru\">
<head>
<meta charset=\"utf-8\">
<title>Тервалия</title>
<style>body { max-width: 48em; margin: 2em auto; padding: 0 1em; font-family: sans-serif; } img { max-width: 100%; }</style>
</head>
<body>
${body}
</body>
</html>
")
