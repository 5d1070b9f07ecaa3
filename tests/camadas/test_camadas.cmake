# The layer check of the core (cmake/verifica_camadas.cmake), run on small
# trees written here and on the real core: a tree whose includes all run down
# passes; an include of a higher layer, of a sibling of the same layer, or a
# folder without a place fails, naming the file, the line and the include.
#
#   cmake -DVERIFICA=<verifica_camadas.cmake> -DCORE=<src/core> -DORDEM=<order>
#         -DPASTA=<scratch folder> -P test_camadas.cmake

set(_ordem_teste "util,base,tables,stock,online+view,session")
set(_falhas 0)

# Writes a tree: pairs of "<file>" "<contents>" (";" is not used in them).
function(escreve_arvore raiz)
  file(REMOVE_RECURSE "${raiz}")
  set(_args ${ARGN})
  list(LENGTH _args _n)
  math(EXPR _ultimo "${_n} - 1")
  foreach(_i RANGE 0 ${_ultimo} 2)
    math(EXPR _j "${_i} + 1")
    list(GET _args ${_i} _arquivo)
    list(GET _args ${_j} _conteudo)
    file(WRITE "${raiz}/${_arquivo}" "${_conteudo}\n")
  endforeach()
endfunction()

# Runs the check on `raiz`; `espera` is PASSA or FALHA; every further
# argument is a text the output must hold.
function(confere nome raiz ordem espera)
  execute_process(COMMAND ${CMAKE_COMMAND} -DRAIZ=${raiz} -DCAMADAS=${ordem} -P ${VERIFICA}
                  RESULT_VARIABLE _rc OUTPUT_VARIABLE _saida ERROR_VARIABLE _saida)
  set(_ok TRUE)
  if(espera STREQUAL "PASSA" AND NOT _rc EQUAL 0)
    set(_ok FALSE)
  elseif(espera STREQUAL "FALHA" AND _rc EQUAL 0)
    set(_ok FALSE)
  endif()
  foreach(_texto IN LISTS ARGN)
    string(FIND "${_saida}" "${_texto}" _pos)
    if(_pos EQUAL -1)
      set(_ok FALSE)
      message("  missing in the output: ${_texto}")
    endif()
  endforeach()
  if(_ok)
    message("ok   ${nome}")
  else()
    message("FAIL ${nome} (expected ${espera}, exit ${_rc}):\n${_saida}")
    math(EXPR _f "${_falhas} + 1")
    set(_falhas ${_f} PARENT_SCOPE)
  endif()
endfunction()

# Includes that only run down, within a folder, to files without a folder,
# to system headers, and commented-out text that is not an include.
set(_limpa
  "util/a.h" "#pragma once"
  "base/b.h" "#include \"util/a.h\"\n#include <QString>"
  "tables/t.cpp" "#include \"tables/t.h\"\n#include \"base/b.h\"\n#include \"versao_build.h\""
  "tables/t.h" "#pragma once\n// see stock/s.h for the rules"
  "stock/s.h" "#include \"tables/t.h\"\n#include \"util/a.h\""
  "online/o.cpp" "#include \"stock/s.h\""
  "view/v.cpp" "#include \"stock/s.h\""
  "session/x.cpp" "#include \"online/o.h\"\n#include \"view/v.h\"\n#include \"base/b.h\"")

escreve_arvore("${PASTA}/limpa" ${_limpa})
confere("includes that run down pass" "${PASTA}/limpa" "${_ordem_teste}" PASSA)

escreve_arvore("${PASTA}/acima" ${_limpa}
  "tables/fem.h" "#pragma once\n\n#include \"stock/s.h\" // the adapters")
confere("an include of a higher layer fails" "${PASTA}/acima" "${_ordem_teste}" FALHA
  "tables/fem.h:3: #include \"stock/s.h\" // the adapters: stock is a higher layer than tables"
  "util -> base -> tables -> stock -> online+view -> session")

escreve_arvore("${PASTA}/topo" ${_limpa}
  "util/u.cpp" "  #  include \"session/x.h\"")
confere("an include of the top from the bottom fails" "${PASTA}/topo" "${_ordem_teste}" FALHA
  "util/u.cpp:1:" "session is a higher layer than util")

escreve_arvore("${PASTA}/irmas" ${_limpa}
  "online/rede.cpp" "#include \"online/o.h\"\n#include \"view/v.h\"")
confere("an include between the folders of one layer fails" "${PASTA}/irmas" "${_ordem_teste}" FALHA
  "online/rede.cpp:2: #include \"view/v.h\": online and view are one layer")

escreve_arvore("${PASTA}/sem_lugar" ${_limpa}
  "app/sessao.h" "#include \"base/b.h\"")
confere("a folder without a place in the order fails" "${PASTA}/sem_lugar" "${_ordem_teste}" FALHA
  "app/: the folder has no place in the layer order")

confere("the core itself keeps its layers" "${CORE}" "${ORDEM}" PASSA)

if(_falhas GREATER 0)
  message(FATAL_ERROR "${_falhas} case(s) of the layer check failed")
endif()
