# The shipped programs are built as Debian builds its packages: library calls fortified
# where the optimiser can check their sizes, a stack protector, and a relocation table
# bound at start and then made read-only. Fortifying needs optimisation, so a Debug build
# goes without it. The tests' own code is left as it is.
set(RINGSTAY_OPTIMISED $<CONFIG:Release,RelWithDebInfo,MinSizeRel>)
foreach(target ${RINGSTAY_FOLDER_LIBRARIES} ringstay ringstay-admin)
  target_compile_options(${target} PRIVATE "$<${RINGSTAY_OPTIMISED}:-U_FORTIFY_SOURCE>"
                                           "$<${RINGSTAY_OPTIMISED}:-D_FORTIFY_SOURCE=2>"
                                           -fstack-protector-strong)
endforeach()
foreach(target ringstay ringstay-admin)
  target_link_options(${target} PRIVATE -Wl,-z,relro -Wl,-z,now)
endforeach()
