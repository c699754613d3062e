# Writes the page as one HTML file with its style sheet and the host script
# inside it: a visit then has them with the page itself instead of asking for
# each once the page has arrived, which put tens of milliseconds before the
# title. Emscripten's script stays a file: a fetched script is compiled away
# from the page's thread while it arrives, whereas one written into the page
# would be compiled on that thread, between the host script and the game.
#
#   cmake -DPAGE=index.html -DSTYLE=coilix.css -DHOST=host.js
#         -DOUT=build/index.html -P inline_page.cmake

file(READ "${PAGE}" page)

# Puts FILE's text in place of TAG, in an ELEMENT of its own.
function(inline_file tag element file)
    file(READ "${file}" text)
    string(TOLOWER "${text}" lowered)
    string(FIND "${lowered}" "</${element}" closing)
    if(NOT closing EQUAL -1)
        message(FATAL_ERROR "${file} holds </${element}, which would end its element early")
    endif()
    string(FIND "${page}" "${tag}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "${PAGE} has no ${tag} to put ${file} in")
    endif()
    string(REPLACE "${tag}" "<${element}>\n${text}</${element}>" inlined "${page}")
    set(page "${inlined}" PARENT_SCOPE)
endfunction()

inline_file("<link rel=\"stylesheet\" href=\"coilix.css\">" style "${STYLE}")
inline_file("<script src=\"host.js\"></script>" script "${HOST}")

file(WRITE "${OUT}" "${page}")
