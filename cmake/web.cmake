# The page's two WebAssembly modules. Emscripten's own ports (SDL among them)
# are downloaded on first use, so nothing here asks for one: the game runs on
# its own web backend and Emscripten's HTML5 and file-system libraries.

add_executable(coilix_web
    src/app/web_main.cpp
    src/platform/web/host.cpp
    src/platform/web/web_platform.cpp
    src/platform/web/web_replay_platform.cpp
    src/platform/web/screen.cpp
    src/platform/web/files.cpp)
target_link_libraries(coilix_web PRIVATE coilix_app coilix_core coilix_warnings)
set_target_properties(coilix_web PROPERTIES OUTPUT_NAME coilix SUFFIX ".js")
target_link_options(coilix_web PRIVATE
    # The game's loops stay as they are: a wait unwinds to the browser and
    # comes back (Asyncify).
    -sASYNCIFY
    -sASYNCIFY_STACK_SIZE=65536
    -sENVIRONMENT=web
    -sINVOKE_RUN=0
    -sEXIT_RUNTIME=0
    -sALLOW_MEMORY_GROWTH=1
    -sEXPORTED_RUNTIME_METHODS=callMain
    # The optimizer would fold every function that has one caller into it,
    # growing main() to most of the program, and the browser compiles each
    # function whole on its first call: the title waited for code that only
    # a replay or a later screen runs. Larger functions stay apart.
    -sBINARYEN_EXTRA_PASSES=--one-caller-inline-max-function-size=100
    -lidbfs.js)

# The page: index.html with the style sheet and the host script inside it.
add_custom_command(
    OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/index.html
    COMMAND ${CMAKE_COMMAND}
        -DPAGE=${PROJECT_SOURCE_DIR}/web/index.html
        -DSTYLE=${PROJECT_SOURCE_DIR}/web/coilix.css
        -DHOST=${PROJECT_SOURCE_DIR}/web/host.js
        -DOUT=${CMAKE_CURRENT_BINARY_DIR}/index.html
        -P ${PROJECT_SOURCE_DIR}/cmake/inline_page.cmake
    DEPENDS
        ${PROJECT_SOURCE_DIR}/web/index.html
        ${PROJECT_SOURCE_DIR}/web/coilix.css
        ${PROJECT_SOURCE_DIR}/web/host.js
        ${PROJECT_SOURCE_DIR}/cmake/inline_page.cmake
    VERBATIM)

# The files that the page needs besides its own, as they are.
set(page_static_files
    ${PROJECT_SOURCE_DIR}/web/speaker-worklet.js
    ${PROJECT_SOURCE_DIR}/web/manifest.webmanifest)
set(page_copies)
foreach(file IN LISTS page_static_files)
    get_filename_component(name ${file} NAME)
    add_custom_command(
        OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${name}
        COMMAND ${CMAKE_COMMAND} -E copy ${file} ${CMAKE_CURRENT_BINARY_DIR}/${name}
        DEPENDS ${file}
        VERBATIM)
    list(APPEND page_copies ${CMAKE_CURRENT_BINARY_DIR}/${name})
endforeach()
# The game's icon, for the tab and a phone's home screen.
foreach(size 128 256)
    add_custom_command(
        OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/icon-${size}.png
        COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/assets/icons/${size}.png
            ${CMAKE_CURRENT_BINARY_DIR}/icon-${size}.png
        DEPENDS ${PROJECT_SOURCE_DIR}/assets/icons/${size}.png
        VERBATIM)
    list(APPEND page_copies ${CMAKE_CURRENT_BINARY_DIR}/icon-${size}.png)
endforeach()

# The service worker, named after every file it keeps for offline play. The
# game's WebAssembly comes with its script, which the dependency on coilix_web
# stands for.
set(page_files
    ${CMAKE_CURRENT_BINARY_DIR}/index.html
    ${CMAKE_CURRENT_BINARY_DIR}/coilix.js
    ${CMAKE_CURRENT_BINARY_DIR}/coilix.wasm
    ${CMAKE_CURRENT_BINARY_DIR}/speaker.wasm
    ${page_copies})
add_custom_command(
    OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/sw.js
    COMMAND ${CMAKE_COMMAND}
        -DWORKER=${PROJECT_SOURCE_DIR}/web/sw.js
        -DOUT=${CMAKE_CURRENT_BINARY_DIR}/sw.js
        "-DFILES=${page_files}"
        -P ${PROJECT_SOURCE_DIR}/cmake/service_worker.cmake
    DEPENDS
        coilix_web
        coilix_speaker
        ${CMAKE_CURRENT_BINARY_DIR}/index.html
        ${page_copies}
        ${PROJECT_SOURCE_DIR}/web/sw.js
        ${PROJECT_SOURCE_DIR}/cmake/service_worker.cmake
    VERBATIM)
add_custom_target(coilix_page ALL
    DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/index.html ${CMAKE_CURRENT_BINARY_DIR}/sw.js ${page_copies})

# The speaker model alone, for the audio worklet: plain WebAssembly with no
# JavaScript of its own, since a worklet can load no script but its own.
add_executable(coilix_speaker
    src/platform/web/speaker_module.cpp
    src/platform/speaker/speaker_model.cpp
    src/platform/speaker/audio_clock.cpp
    src/platform/speaker/tone_scheduler.cpp
    src/platform/speaker/square_wave_synth.cpp
    src/platform/speaker/band_limited_step.cpp
    src/platform/speaker/speaker_filter.cpp)
target_include_directories(coilix_speaker PRIVATE src)
set_target_properties(coilix_speaker PROPERTIES OUTPUT_NAME speaker SUFFIX ".wasm")
target_compile_options(coilix_speaker PRIVATE -fno-exceptions)
target_link_options(coilix_speaker PRIVATE
    -sSTANDALONE_WASM --no-entry -fno-exceptions -sFILESYSTEM=0)
