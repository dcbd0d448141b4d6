"""Microsoft Office as pywin32 shows it: stand-ins for `pythoncom` and `win32com.client`."""

import weakref
from types import SimpleNamespace

BROKEN = object()  # In place of a property's value: reading it fails.
MACROS_ALLOWED, MACROS_DISABLED = 1, 3


class ComError(Exception):
    pass


class Node(SimpleNamespace):
    """An object inside Office. Clients get a new reference to it at each request."""

    __eq__ = object.__eq__
    __hash__ = object.__hash__


class Collection(Node):
    def __init__(self, members=(), **more):
        super().__init__(members=list(members), **more)

    @property
    def Count(self):
        return len(self.members)


def document(text):
    return {"Content": Node(Text=text)}


def workbook(*values):
    """A sheet for each value of a used range. They are named S1, S2..."""
    sheets = [Node(Name=f"S{n}", UsedRange=Node(Value=value)) for n, value in enumerate(values, 1)]
    return {"Sheets": Collection(sheets)}


def presentation(*slides):
    """A slide is a list of shapes: Nodes, and texts that stand for text boxes."""

    def shape(text):
        if isinstance(text, Node):
            return text
        return Node(TextFrame=Node(HasText=-1 if text else 0, TextRange=Node(Text=text)))

    return {"Slides": Collection(Node(Shapes=Collection(map(shape, slide))) for slide in slides)}


class Office:
    """Every file that is opened has the properties in `content`.

    `calls` records each method call and assignment, as in "Close(False)" or "Visible=False". One
    that begins with a key of `before` first runs that function.
    """

    def __init__(self, install_module):
        self.content = {**document(""), **workbook(), **presentation()}
        self.calls = []
        self.before = {}
        self.running = {}  # The applications, by identifier, that `Dispatch` attaches to.
        self.macros_ran = False
        self.references = weakref.WeakSet()
        self.outlived_com = 0  # How many references were still held at CoUninitialize.

        def uninitialise():
            self.outlived_com += len(self.references)

        def methods(**functions):
            return {name: self.method(name, function) for name, function in functions.items()}

        install_module(
            "pythoncom", **methods(CoInitialize=lambda: None, CoUninitialize=uninitialise)
        )
        install_module("win32com", __path__=[])
        install_module("win32com.client", **methods(Dispatch=self.attach, DispatchEx=self._start))

    def fail(self, *calls):
        for call in calls:

            def refuse(call=call):
                raise ComError(f"{call} refused")

            self.before[call] = refuse

    def attach(self, identifier):
        """The running application, which is started if need be."""
        if identifier not in self.running:
            self.running[identifier] = self._start(identifier)
        return self.running[identifier]

    def _start(self, identifier):
        def open_file(path, **options):
            if not application.alive:
                raise ComError("the server is gone")
            self.macros_ran |= application.AutomationSecurity != MACROS_DISABLED
            file = Node(**self.content, Close=lambda *save: files.members.remove(file))
            files.members.append(file)
            return file

        def end():
            application.alive = False
            if self.running.get(identifier) is application:
                del self.running[identifier]

        files = Collection(Open=open_file)
        name = {"Word": "Documents", "Excel": "Workbooks", "PowerPoint": "Presentations"}
        application = Node(alive=True, Visible=True, AutomationSecurity=MACROS_ALLOWED, Quit=end)
        setattr(application, name[identifier.removesuffix(".Application")], files)
        return application

    def record(self, call):
        self.calls.append(call)
        for beginning, action in self.before.items():
            if call.startswith(beginning):
                action()

    def method(self, name, function):
        def call(*args, **keywords):
            written = [*map(str, args), *(f"{key}={value}" for key, value in keywords.items())]
            self.record(f"{name}({', '.join(written)})")
            return self.hand_out(function(*args, **keywords))

        return call

    def hand_out(self, value):
        if value is BROKEN:
            raise ComError("broken")
        if isinstance(value, Node):
            value = _Reference(self, value)
            self.references.add(value.token)
        return value


class _Reference:
    def __init__(self, office, node):
        vars(self).update(office=office, node=node, token=Node())

    def __getattr__(self, name):
        value = getattr(self.node, name)
        return self.office.method(name, value) if callable(value) else self.office.hand_out(value)

    def __setattr__(self, name, value):
        self.office.record(f"{name}={value}")
        setattr(self.node, name, value)

    def __iter__(self):
        return map(self.office.hand_out, self.node.members)

    def __call__(self, position):
        return self.office.hand_out(self.node.members[position - 1])

    def __eq__(self, other):
        return self.node is other.node
