def run(desk, report):
    pass
