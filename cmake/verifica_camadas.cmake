# Refuses an include that runs up the core's layers.
#
#   cmake -DRAIZ=<folder holding the layer folders>
#         -DCAMADAS=<layers from the bottom up, comma-separated; folders of one
#                    layer joined by "+", e.g. util,base,online+view,session>
#         -P verifica_camadas.cmake
#
# A file in folder F may include headers of F itself and of folders in layers
# below F's. An include of a folder in a higher layer, or of another folder of
# the same layer, is refused, and so is a folder that is not in the order at
# all (a new folder must be given its place). Each refusal names the file, the
# line and the include; the script then fails.

if(NOT DEFINED RAIZ OR NOT DEFINED CAMADAS)
  message(FATAL_ERROR "verifica_camadas: RAIZ and CAMADAS are required")
endif()

string(REPLACE "," ";" _camadas "${CAMADAS}")
set(_nivel 0)
set(_pastas_conhecidas)
foreach(_camada IN LISTS _camadas)
  string(REPLACE "+" ";" _pastas "${_camada}")
  foreach(_pasta IN LISTS _pastas)
    set(_nivel_de_${_pasta} ${_nivel})
    list(APPEND _pastas_conhecidas ${_pasta})
  endforeach()
  math(EXPR _nivel "${_nivel} + 1")
endforeach()
string(REPLACE "," " -> " _ordem "${CAMADAS}")

set(_recusas)
file(GLOB _entradas LIST_DIRECTORIES true RELATIVE "${RAIZ}" "${RAIZ}/*")
list(SORT _entradas)
foreach(_pasta IN LISTS _entradas)
  if(NOT IS_DIRECTORY "${RAIZ}/${_pasta}")
    continue()
  endif()
  if(NOT DEFINED _nivel_de_${_pasta})
    list(APPEND _recusas "${_pasta}/: the folder has no place in the layer order (${_ordem})")
    continue()
  endif()
  file(GLOB_RECURSE _arquivos RELATIVE "${RAIZ}" "${RAIZ}/${_pasta}/*.h" "${RAIZ}/${_pasta}/*.cpp")
  list(SORT _arquivos)
  foreach(_arquivo IN LISTS _arquivos)
    file(STRINGS "${RAIZ}/${_arquivo}" _linhas)
    set(_numero 0)
    foreach(_linha IN LISTS _linhas)
      math(EXPR _numero "${_numero} + 1")
      if(NOT _linha MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^\"/]+)/[^\"]*\"")
        continue()
      endif()
      set(_alvo "${CMAKE_MATCH_1}")
      if(_alvo STREQUAL _pasta OR NOT DEFINED _nivel_de_${_alvo})
        continue() # same folder, or not a folder of the core
      endif()
      string(STRIP "${_linha}" _include)
      if(_nivel_de_${_alvo} GREATER_EQUAL _nivel_de_${_pasta})
        if(_nivel_de_${_alvo} EQUAL _nivel_de_${_pasta})
          set(_porque "${_pasta} and ${_alvo} are one layer and may not include each other")
        else()
          set(_porque "${_alvo} is a higher layer than ${_pasta}")
        endif()
        list(APPEND _recusas "${_arquivo}:${_numero}: ${_include}: ${_porque}")
      endif()
    endforeach()
  endforeach()
endforeach()

if(_recusas)
  list(LENGTH _recusas _quantas)
  list(JOIN _recusas "\n  " _texto)
  # Printed as is (an error message would be re-wrapped), then the failure.
  message("Includes that run up the core's layers (${_quantas}); the order, bottom up:\n"
          "  ${_ordem}\n  ${_texto}")
  message(FATAL_ERROR "The core's layers are broken: see the includes above.")
endif()
