# Which packages' GoogleTest binaries each build of the test command makes.
#
# The plain Linux build makes every one (HW_BUILD_UNIT_TESTS). The sanitized
# build (HW_SANITIZE) and the Windows cross-build make only those of the
# packages listed here, by the package's target name, each with its reason:
# the sanitizers find their faults where outside bytes are decoded, where
# threads meet and where lifetimes are managed by hand; Wine finds its faults
# in the Windows ports and where the platform's maths could differ. The
# libraries themselves are all built in both (the Windows build cross-builds
# every package, so no Windows code rots). A package joins a list when it
# starts doing what the list's reasons name.
#
# HW_SANITIZE_ALL_TESTS and HW_WINDOWS_ALL_TESTS make every test binary in
# those builds instead (the whole suite under the sanitizers or under Wine):
# not part of the test command.

option(HW_SANITIZE_ALL_TESTS "In a sanitized build, make every GoogleTest binary, not only the listed packages'" OFF)
option(HW_WINDOWS_ALL_TESTS "In the Windows build, make every GoogleTest binary, not only the listed packages'" OFF)

set(HW_SANITIZE_TEST_PACKAGES
  # Outside bytes: files, peers and tools.
  hw_save                 # profiles, settings and ledgers from disk; the save writer's thread
  hw_replay               # replay files, gzip
  mp3                     # the MP3 decoder over a player's own songs
  mp3_bits                # the MP3 bit reader
  mp3_frameheader         # MP3 frame headers
  mp3_sideinfo            # MP3 side information
  mp3_maindata            # MP3 main data and scale factors
  mp3_huffman             # MP3 Huffman tables over stream bits
  mp3_frame               # MP3 frames and the bit reservoir
  drovik_audio            # the audio streams fed from the decoders on their own thread
  drovik_audio_mp3        # MP3 streams
  drovik_audio_vorbis     # Ogg Vorbis streams
  drovik_audio_wav        # WAV headers and PCM (a header once crashed the analysis thread)
  drovik_audio_convert    # sample conversion over decoded buffers
  hw_audio_synesthesia    # a player's song files of every format, FLAC among them
  drovik_graphicscommand  # PNG images; draw commands handed to the render thread
  drovik_text             # fonts, shaping and bidi over FreeType, HarfBuzz and FriBidi
  drovik_shader           # the shader language's parser and checker
  drovik_shaderir         # the shader program form
  drovik_glsl             # GLSL from it
  drovik_hlsl             # HLSL from it
  drovik_shadertoolchain  # the shader toolchain over source files
  drovik_gamepaddb        # the gamepad mapping database's text
  drovik_opengl           # the program cache read back from disk
  hw_multiplayer          # the wire codecs and state frames from peers; the LAN transport's threads
  hw_devmcp               # the development server's HTTP and JSON
  hw_devconsole           # the developer console's command lines
  # Threads.
  hw_gameplay_sim         # the worker pool and the parallel tick; the simulation's pools
  tamsel                  # audio output and the device threads
  tamsel_mux              # the mixer, read from the device thread under try-locks
  hw_audio                # the audio manager and its analysis thread
  hw_logsink              # the log sink's writer thread
  hw_logrelay             # the log relay's socket thread
  drovik_thread           # the render thread's hand-over
  # Pools and containers with hand-managed lifetimes.
  hw_core                 # record blocks, the log and the panic path
  hw_gameplay_lifetimes   # a mode's hooks across encounters of different modes one after another on one scene
  drovik_graphicsmem      # graphics memory pools
  drovik_atlas            # atlas pages and their free regions
  drovik_packing          # rectangle packing
  hw_textcache            # the glyph pool
  hw_spatial              # the spatial grid's buckets
  drovik_winsys           # the window port's monitors and cursors (leaks were found there)
)

set(HW_WINDOWS_TEST_PACKAGES
  # The Windows ports.
  hw_core                 # the crash handler, local time and record blocks over Win32
  hw_appdir               # the data folder
  drovik_file             # the file port
  drovik_winsys           # the window system: Win32 windows, WGL, cursors
  drovik_ui               # the window layer's Win32 calls: pointer, monitor, title-bar room
  drovik_gamepad          # XInput and the native gamepads
  drovik_gamepaddb        # the gamepad database's Windows mappings
  drovik_graphicsdriver   # the choice of graphics library
  drovik_opengl           # OpenGL through WGL, the program cache folder
  drovik_gl               # the GL function loader
  drovik_directx          # Direct3D 11 and 12
  drovik_hlslcheck        # the HLSL the engine generates, through d3dcompiler
  drovik_graphicscommand  # PNG through the Windows Imaging Component
  tamsel                  # audio output: WASAPI and winmm
  hw_audio_devices        # the audio device list
  hw_audio_synesthesia    # songs decoded through Media Foundation
  hw_clipboard            # the Win32 clipboard
  qorvid                  # the video port
  hw_desktopapp           # standard output and error redirected to the log
  hw_memsample            # the process's memory counters
  hw_logrelay             # the network interfaces the relay offers
  hw_digest               # SHA-256 through CNG
  # Where the platform's maths could differ; simrun.exe's checksum table and
  # the versus trace and bot runs under Wine cover the rest.
  hw_pmath                # the portable maths
  hw_gameplay_sim         # the simulation over winpthreads (the worker repeat runs it again)
)

# Sets ${out} to whether ${package}'s GoogleTest binary is made in this build.
function(hw_unit_tests_selected package out)
  set(selected ON)
  if(HW_WINDOWS)
    if(NOT HW_WINDOWS_ALL_TESTS AND NOT package IN_LIST HW_WINDOWS_TEST_PACKAGES)
      set(selected OFF)
    endif()
  elseif(HW_SANITIZE)
    if(NOT HW_SANITIZE_ALL_TESTS AND NOT package IN_LIST HW_SANITIZE_TEST_PACKAGES)
      set(selected OFF)
    endif()
  endif()
  set(${out} ${selected} PARENT_SCOPE)
endfunction()

# How the plain build's CTest runs the GoogleTest binaries: each whole, as
# one test (cmake/hw_package.cmake, hw_add_gtest). The binaries here took
# longest whole on the 15-core machine under a full test run's load (wall
# seconds); they run as that many shards side by side, and ctest starts the
# costliest first, so no one of them holds the stage's end. Every other
# binary took under 40 s.
# (hw_stageselect_test: alone in one process, 776 s before its layout checks
# and idle-frame counts stopped filling pixels, 150 s after.)
set(HW_TEST_COSTS
  # binary                        seconds  shards
  hw_stageselect_test             150      2
  hw_gameplay_test                110      2
  hw_gameplay_hud_test            96       2
  hw_versus_bot_test              94       2
  hw_gameplay_render_test         86       2
  hw_roguescene_test              67       2
  halcyonwarde_window_test        53       1
  hw_gameplay_endscreen_test      48       1
  halcyonwarde_gameplay_host_test 36       1
  hw_versus_lockstep_test         35       1
)

# The binaries whose tests talk to Node peers (tests/e2e/lan's ws package):
# they wait for the npm clients' fixture.
set(HW_TESTS_WITH_NODE_PEERS hw_multiplayer_test hw_gameplay_test)

# out: the shards of a binary and its cost in seconds (1 and 5 when unlisted).
function(hw_test_shards binary outShards outCost)
  list(FIND HW_TEST_COSTS ${binary} at)
  if(at LESS 0)
    set(${outShards} 1 PARENT_SCOPE)
    set(${outCost} 5 PARENT_SCOPE)
    return()
  endif()
  math(EXPR c "${at} + 1")
  math(EXPR s "${at} + 2")
  list(GET HW_TEST_COSTS ${c} cost)
  list(GET HW_TEST_COSTS ${s} shards)
  set(${outShards} ${shards} PARENT_SCOPE)
  set(${outCost} ${cost} PARENT_SCOPE)
endfunction()
