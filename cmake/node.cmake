# The Node.js and npm that build the interface and run its checks: the project's own in
# scripts/node/ when scripts/install-deps.sh installed one there, else the machine's. Sets
# VELMORADA_NODE, VELMORADA_NPM (empty when missing) and VELMORADA_NODE_OK with the reason when not.
# The Node.js there comes in the one package that fits this machine, node-linux-<cpu>.
file(GLOB VELMORADA_NODE_HINT ${CMAKE_SOURCE_DIR}/scripts/node/node_modules/node-linux-*/bin)
find_program(VELMORADA_NODE NAMES node nodejs HINTS ${VELMORADA_NODE_HINT} NO_CACHE)
find_program(VELMORADA_NPM NAMES npm HINTS ${CMAKE_SOURCE_DIR}/scripts/node/node_modules/.bin NO_CACHE)

set(VELMORADA_NODE_OK FALSE)
if(NOT VELMORADA_NODE OR NOT VELMORADA_NPM)
  set(VELMORADA_NODE_PROBLEM "no node and npm found")
else()
  execute_process(COMMAND ${VELMORADA_NODE} --version OUTPUT_VARIABLE node_version
                  OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE node_status)
  string(REGEX REPLACE "^v" "" node_version "${node_version}")
  # The interface's bundler runs on Node.js 20.19+ or 22.12+.
  if(NOT node_status EQUAL 0 OR node_version VERSION_LESS 20.19
     OR (node_version VERSION_GREATER_EQUAL 21 AND node_version VERSION_LESS 22.12))
    set(VELMORADA_NODE_PROBLEM "${VELMORADA_NODE} is Node.js ${node_version}, the interface needs 20.19+ or 22.12+")
  else()
    set(VELMORADA_NODE_OK TRUE)
  endif()
endif()

# What runs npm or node (the interface's build, its tests) finds the same ones first on PATH:
# VELMORADA_NODE_PATH, to prepend.
get_filename_component(node_dir "${VELMORADA_NODE}" DIRECTORY)
get_filename_component(npm_dir "${VELMORADA_NPM}" DIRECTORY)
set(VELMORADA_NODE_PATH "${node_dir}:${npm_dir}")

# velmorada_npm_packages(<dir> <whose> <stamp-var>): the npm packages of <dir>'s lockfile, installed
# by `npm ci` again whenever the lockfile changes. Sets <stamp-var> to the file the rule makes,
# which what needs the packages depends on. <whose> names them in the build's output.
function(velmorada_npm_packages dir whose stamp_var)
  set(stamp ${dir}/node_modules/.velmorada-lock)
  add_custom_command(
    OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -E env "PATH=${VELMORADA_NODE_PATH}:$ENV{PATH}"
            ${VELMORADA_NPM} ci --no-audit --no-fund --loglevel=error
    COMMAND ${CMAKE_COMMAND} -E copy ${dir}/package-lock.json ${stamp}
    DEPENDS ${dir}/package-lock.json
    WORKING_DIRECTORY ${dir}
    COMMENT "Installing ${whose} npm packages"
    VERBATIM)
  set(${stamp_var} ${stamp} PARENT_SCOPE)
endfunction()
