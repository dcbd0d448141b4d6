"""Parameter lists of parsed Python signatures, in the terms of `inspect`."""

import ast
import inspect


def parameters_of(arguments):
    """(name, kind, default) for each parameter of a parsed `def`, in order, as in `inspect`."""
    kind = inspect.Parameter
    positional = [(a, kind.POSITIONAL_ONLY) for a in arguments.posonlyargs]
    positional += [(a, kind.POSITIONAL_OR_KEYWORD) for a in arguments.args]
    defaults = [kind.empty] * (len(positional) - len(arguments.defaults))
    defaults += [ast.literal_eval(default) for default in arguments.defaults]
    parameters = [(a.arg, k, d) for (a, k), d in zip(positional, defaults, strict=True)]
    if arguments.vararg:
        parameters.append((arguments.vararg.arg, kind.VAR_POSITIONAL, kind.empty))
    for argument, default in zip(arguments.kwonlyargs, arguments.kw_defaults, strict=True):
        value = kind.empty if default is None else ast.literal_eval(default)
        parameters.append((argument.arg, kind.KEYWORD_ONLY, value))
    if arguments.kwarg:
        parameters.append((arguments.kwarg.arg, kind.VAR_KEYWORD, kind.empty))
    return parameters


def typed(value):
    """A default with its type, so that 2 and 2.0, or 1 and True, differ."""
    return value if value is inspect.Parameter.empty else (type(value).__name__, value)
