// bloquear: "Bloquear" of the block page.
#include "cli/comando.h"
#include "operations/operacoes.h"

namespace cli {

const Comando& subcomando::bloquear() {
    static const ComandoDoCodigo comando("bloquear", "Bloquear/Desbloquear: Bloquear.", &operations::bloquear,
                                         operations::bloqueado);
    return comando;
}

} // namespace cli
