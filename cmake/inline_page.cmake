# Writes the page as one HTML file with its style sheet and the host script
# inside it: a visit then has them with the page itself instead of asking for
# each once the page has arrived, which put tens of milliseconds before the
# title. Emscripten's script stays a file: a fetched script is compiled away
# from the page's thread while it arrives, whereas one written into the page
# would be compiled on that thread, between the host script and the game.
# The page's Content-Security-Policy allows exactly these two inline elements,
# by the hashes of their text, put in place of INLINE_STYLE_HASH and
# INLINE_SCRIPT_HASH.
#
#   cmake -DPAGE=index.html -DSTYLE=coilix.css -DHOST=host.js
#         -DOUT=build/index.html -P inline_page.cmake

file(READ "${PAGE}" page)

# The base64 form of a hexadecimal string of whole bytes.
function(hex_to_base64 hex out)
    set(alphabet "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/")
    string(LENGTH "${hex}" hex_length)
    set(encoded "")
    set(at 0)
    while(at LESS hex_length)
        math(EXPR left "${hex_length} - ${at}")
        if(left GREATER 6)
            set(left 6)
        endif()
        string(SUBSTRING "${hex}" ${at} ${left} chunk)
        # Pads the last group to three bytes; the padding becomes '='.
        math(EXPR bytes "${left} / 2")
        while(left LESS 6)
            string(APPEND chunk "0")
            math(EXPR left "${left} + 1")
        endwhile()
        math(EXPR value "0x${chunk}")
        foreach(shift 18 12 6 0)
            math(EXPR index "(${value} >> ${shift}) & 63")
            string(SUBSTRING "${alphabet}" ${index} 1 letter)
            string(APPEND encoded "${letter}")
        endforeach()
        if(bytes EQUAL 1)
            string(REGEX REPLACE "..$" "==" encoded "${encoded}")
        elseif(bytes EQUAL 2)
            string(REGEX REPLACE ".$" "=" encoded "${encoded}")
        endif()
        math(EXPR at "${at} + 6")
    endwhile()
    set(${out} "${encoded}" PARENT_SCOPE)
endfunction()

# Puts FILE's text in place of TAG, in an ELEMENT of its own, and the policy's
# source for that text in place of HASH_TAG.
function(inline_file tag element file hash_tag)
    file(READ "${file}" text)
    string(TOLOWER "${text}" lowered)
    string(FIND "${lowered}" "</${element}" closing)
    if(NOT closing EQUAL -1)
        message(FATAL_ERROR "${file} holds </${element}, which would end its element early")
    endif()
    foreach(wanted "${tag}" "${hash_tag}")
        string(FIND "${page}" "${wanted}" at)
        if(at EQUAL -1)
            message(FATAL_ERROR "${PAGE} has no ${wanted} for ${file}")
        endif()
    endforeach()
    set(content "\n${text}")
    string(SHA256 digest "${content}")
    hex_to_base64("${digest}" digest_base64)
    string(REPLACE "${tag}" "<${element}>${content}</${element}>" inlined "${page}")
    string(REPLACE "${hash_tag}" "'sha256-${digest_base64}'" inlined "${inlined}")
    set(page "${inlined}" PARENT_SCOPE)
endfunction()

inline_file("<link rel=\"stylesheet\" href=\"coilix.css\">" style "${STYLE}" INLINE_STYLE_HASH)
inline_file("<script src=\"host.js\"></script>" script "${HOST}" INLINE_SCRIPT_HASH)

file(WRITE "${OUT}" "${page}")
